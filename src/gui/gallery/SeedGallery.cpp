/*
 * Shows a page of consecutive seeds as a grid of pictures that a ThumbnailJob builds. showFrom
 * picks the first seed, lays out the cells and calls startPage, which asks the source callback for
 * script and camera and starts the job; results come back through showThumbnail. The cells must be
 * laid out before startPage, because it requests seeds by counting them. The document is watched
 * from then on, and a change of its text stops a running job.
 */
#include "SeedGallery.h"

#include "ThumbnailCell.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Tesserin::Gui {

SeedGallery::SeedGallery(SourceProvider source, AskFileName askFileName, QWidget* parent)
    // A tool window stays above the main window, also in full screen, while seeds are tried.
    : QWidget(parent, Qt::Tool), source(std::move(source)), askFileName(std::move(askFileName)) {
    setObjectName("seedGallery");
    setWindowTitle(tr("Seed gallery"));
    buildControls();
    connect(&job, &ThumbnailJob::thumbnailReady, this, &SeedGallery::showThumbnail);
    connect(&job, &ThumbnailJob::finished, this, &SeedGallery::pageFinished);
    resize(900, 760);
}

void SeedGallery::buildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* controls = new QHBoxLayout;
    previousButton = new QPushButton(tr("< Previous"), this);
    previousButton->setObjectName("galleryPrevious");
    previousButton->setShortcut(QKeySequence::MoveToPreviousPage);
    nextButton = new QPushButton(tr("Next >"), this);
    nextButton->setObjectName("galleryNext");
    nextButton->setShortcut(QKeySequence::MoveToNextPage);
    rangeLabel = new QLabel(this);
    columnsBox = new QSpinBox(this);
    columnsBox->setObjectName("galleryColumns");
    rowsBox = new QSpinBox(this);
    rowsBox->setObjectName("galleryRows");
    // The values are set before the boxes are connected, so building the controls does not start a
    // page.
    for (QSpinBox* box : {columnsBox, rowsBox}) {
        box->setRange(1, 8);
        box->setValue(4);
    }
    fitBox = new QCheckBox(tr("Fit View"), this);
    fitBox->setObjectName("galleryFitView");
    fitBox->setToolTip(tr("Frame each structure whole instead of using the view's camera"));
    auto* refreshButton = new QPushButton(tr("Refresh"), this);
    refreshButton->setObjectName("galleryRefresh");
    auto* sheetButton = new QPushButton(tr("Save contact sheet..."), this);
    sheetButton->setObjectName("gallerySaveSheet");
    auto* picturesButton = new QPushButton(tr("Save pictures..."), this);
    picturesButton->setObjectName("gallerySavePictures");

    controls->addWidget(previousButton);
    controls->addWidget(rangeLabel);
    controls->addWidget(nextButton);
    controls->addSpacing(12);
    controls->addWidget(new QLabel(tr("Columns:"), this));
    controls->addWidget(columnsBox);
    controls->addWidget(new QLabel(tr("Rows:"), this));
    controls->addWidget(rowsBox);
    controls->addWidget(fitBox);
    controls->addStretch();
    controls->addWidget(refreshButton);
    controls->addWidget(sheetButton);
    controls->addWidget(picturesButton);
    layout->addLayout(controls);

    grid = new QGridLayout;
    grid->setSpacing(4);
    layout->addLayout(grid, 1);
    statusLabel = new QLabel(this);
    statusLabel->setObjectName("galleryStatus");
    layout->addWidget(statusLabel);

    // The buttons must not take the keyboard from the grid's shortcuts and Escape.
    for (QPushButton* button :
         {previousButton, nextButton, refreshButton, sheetButton, picturesButton})
        button->setFocusPolicy(Qt::NoFocus);

    connect(previousButton, &QPushButton::clicked, this,
            [this] { showFrom(pageStart - seedsPerPage()); });
    connect(nextButton, &QPushButton::clicked, this,
            [this] { showFrom(pageStart + seedsPerPage()); });
    // A new grid size keeps the first seed of the page; only the number of seeds after it changes.
    connect(columnsBox, &QSpinBox::valueChanged, this, [this] { showFrom(pageStart); });
    connect(rowsBox, &QSpinBox::valueChanged, this, [this] { showFrom(pageStart); });
    connect(fitBox, &QCheckBox::toggled, this, &SeedGallery::refresh);
    connect(refreshButton, &QPushButton::clicked, this, &SeedGallery::refresh);
    connect(sheetButton, &QPushButton::clicked, this, &SeedGallery::askContactSheet);
    connect(picturesButton, &QPushButton::clicked, this, &SeedGallery::askPictures);
}

int SeedGallery::seedsPerPage() const {
    return columnsBox->value() * rowsBox->value();
}

void SeedGallery::showFrom(int firstSeed) {
    // Pages need not start at multiples of their size. Going back from seed 5 with 16 per page
    // asks for -11, which becomes 1.
    pageStart = std::clamp(firstSeed, 1, lastSeed);
    layOutCells();
    show();
    raise();
    activateWindow();
    startPage();
}

// A hidden gallery builds nothing; showFrom fetches the current script and camera anyway when it
// next opens.
void SeedGallery::refresh() {
    if (isVisible())
        startPage();
}

// Cells are reused where possible, and only the surplus or shortfall is deleted or created.
// Placing them again moves each to its spot in the new grid: with 4 columns, cell 5 goes to row 1,
// column 1.
void SeedGallery::layOutCells() {
    const int count = seedsPerPage();
    while (cellWidgets.size() > count)
        delete cellWidgets.takeLast();
    while (cellWidgets.size() < count) {
        auto* cell = new ThumbnailCell(this);
        connect(cell, &ThumbnailCell::chosen, this, &SeedGallery::seedChosen);
        cellWidgets.append(cell);
    }
    const int columns = columnsBox->value();
    for (int i = 0; i < count; ++i)
        grid->addWidget(cellWidgets[i], i / columns, i % columns);
}

void SeedGallery::startPage() {
    const Source now = source();
    builtScript = now.script;
    watch(now.document);

    ThumbnailJob::Request request;
    request.script = now.script;
    request.camera = now.camera;
    cellPicture = thumbnailSize(now.camera);
    // The picture size is taken from the view's proportions first; only the request's camera then
    // gets that size as its viewport.
    request.camera.setViewport(cellPicture.width(), cellPicture.height());
    request.fitView = fitBox->isChecked();
    for (int i = 0; i < cellWidgets.size(); ++i) {
        Thumbnail waiting;
        // Seed 0 marks a cell beyond the last seed: it is not requested, and thumbnails() leaves
        // it out.
        waiting.seed = pageStart + i <= lastSeed ? pageStart + i : 0;
        cellWidgets[i]->setThumbnail(waiting);
        if (waiting.seed > 0)
            request.seeds.append(waiting.seed);
    }
    // The list has at least one seed here: the boxes go no lower than 1, and showFrom keeps
    // pageStart within lastSeed.
    rangeLabel->setText(tr("Seeds %1 to %2").arg(pageStart).arg(request.seeds.last()));
    previousButton->setEnabled(pageStart > 1);
    nextButton->setEnabled(request.seeds.last() < lastSeed);
    showStatus(tr("Building %1 seeds...").arg(request.seeds.size()));
    job.start(request);
}

// Fixed width, with the height following the view: 1920 x 1080 gives 256 x 144. A very tall view
// is cut off at 512, a very flat one raised to 64, and a viewport side of zero counts as 1 to
// avoid dividing by it.
QSize SeedGallery::thumbnailSize(const Scene::Camera& camera) {
    constexpr int width = 256;
    const double aspect =
        double(std::max(1, camera.viewportHeight())) / std::max(1, camera.viewportWidth());
    return {width, std::clamp(int(std::lround(width * aspect)), 64, 512)};
}

void SeedGallery::showThumbnail(const Thumbnail& thumbnail) {
    // The seed's distance from the page start is its cell: with pageStart 17, seed 20 goes to cell
    // 3. A result for a seed outside the page is dropped.
    const int index = thumbnail.seed - pageStart;
    if (index >= 0 && index < cellWidgets.size())
        cellWidgets[index]->setThumbnail(thumbnail);
}

void SeedGallery::pageFinished() {
    showStatus(tr("Click a picture to build its seed in the view."));
}

// Only the seed is tested, not whether a picture has arrived, so a page still being built can be
// returned too.
QList<Thumbnail> SeedGallery::thumbnails() const {
    QList<Thumbnail> result;
    for (const ThumbnailCell* cell : cellWidgets) {
        if (cell->seed() > 0)
            result.append(cell->thumbnail());
    }
    return result;
}

// One document is watched at a time, so the earlier connection goes first; a null document leaves
// nothing watched.
void SeedGallery::watch(QTextDocument* document) {
    disconnect(watching);
    watched = document;
    if (document)
        watching =
            connect(document, &QTextDocument::contentsChange, this, &SeedGallery::textChanged);
}

// Equal counts alone prove nothing, since overwriting one letter with another also removes and
// adds one. The full text is therefore compared, but only in that case, as fetching it on every
// edit would be costly.
void SeedGallery::textChanged(int, int removed, int added) {
    // Colouring reports itself as a change of as many characters as it keeps; only a change
    // of the text itself stops the page.
    if (removed == added && watched && watched->toPlainText() == builtScript)
        return;
    sourceChanged();
}

void SeedGallery::sourceChanged() {
    // The first real change ends the watching, so further typing costs nothing here until
    // startPage connects again.
    disconnect(watching);
    if (!job.isRunning())
        return;
    job.stop();
    showStatus(tr("The script changed, so the building stopped; Refresh builds the page again."));
}

void SeedGallery::showStatus(const QString& text) {
    statusLabel->setText(text);
}

void SeedGallery::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Goes through close() rather than hiding the window, so that closeEvent also ends the
        // watching and the job.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SeedGallery::closeEvent(QCloseEvent* event) {
    disconnect(watching);
    job.stop();
    QWidget::closeEvent(event);
}

} // namespace Tesserin::Gui
