#pragma once
// SeedGallery: a window of thumbnails of one script for a page of seeds (4 x 4 by default),
// each labelled with its seed and object count. It pages forward and back, stops its builds
// when the script changes or it closes, chooses a seed with a click, and saves the page as one
// contact sheet or as one picture a seed.

#include "Thumbnail.h"
#include "ThumbnailJob.h"

#include "scene/Camera.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTextDocument;

namespace Tesserin::Gui {

class ThumbnailCell;

class SeedGallery : public QWidget {
    Q_OBJECT

public:
    // What a page is built from: the script of the current tab, its document (watched for
    // changes), and the camera of the view.
    struct Source {
        QString script;
        QPointer<QTextDocument> document;
        Scene::Camera camera;
    };
    using SourceProvider = std::function<Source()>;
    // Asks for the name of a file to write, under a caption and a filter; empty when cancelled.
    using AskFileName = std::function<QString(const QString& caption, const QString& filter)>;

    // The highest seed there is, as the seed box allows.
    static constexpr int lastSeed = 32768;

    SeedGallery(SourceProvider source, AskFileName askFileName, QWidget* parent);

    // Shows the gallery with seeds from `firstSeed` on, built from the source as it is now.
    void showFrom(int firstSeed);
    // Builds the page again from the source as it is now.
    void refresh();
    // The script the page was built from has changed: its builds stop.
    void sourceChanged();

    int firstSeed() const { return pageStart; }
    int seedsPerPage() const;
    QList<ThumbnailCell*> cells() const { return cellWidgets; }
    // The thumbnails of the page, in seed order (those still building as waiting).
    QList<Thumbnail> thumbnails() const;
    bool isBuilding() const { return job.isRunning(); }

    // Writes the page as one PNG picture with the captions printed; false after a warning.
    bool saveContactSheet(const QString& path);
    // Writes each finished thumbnail as a PNG that carries its script and seed, named by
    // `pattern` (a name with one number field, "%d", for the seed; without one the seed is
    // added before the extension); false after a warning if any could not be written.
    bool savePictures(const QString& pattern);

signals:
    void seedChosen(int seed);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void layOutCells();
    void startPage();
    void showThumbnail(const Thumbnail& thumbnail);
    void pageFinished();
    void watch(QTextDocument* document);
    void textChanged(int position, int removed, int added);
    void askContactSheet();
    void askPictures();
    void showStatus(const QString& text);
    // The size of a thumbnail: a fixed width, the view's aspect.
    static QSize thumbnailSize(const Scene::Camera& camera);

    SourceProvider source;
    AskFileName askFileName;
    ThumbnailJob job;
    int pageStart = 1;
    // The script the shown page was built from; the single pictures carry it.
    QString builtScript;
    QPointer<QTextDocument> watched;
    QMetaObject::Connection watching;
    QSize cellPicture;

    QList<ThumbnailCell*> cellWidgets;
    QGridLayout* grid = nullptr;
    QSpinBox* columnsBox = nullptr;
    QSpinBox* rowsBox = nullptr;
    QCheckBox* fitBox = nullptr;
    QPushButton* previousButton = nullptr;
    QPushButton* nextButton = nullptr;
    QLabel* rangeLabel = nullptr;
    QLabel* statusLabel = nullptr;
};

} // namespace Tesserin::Gui
