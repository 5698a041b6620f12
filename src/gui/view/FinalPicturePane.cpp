#include "FinalPicturePane.h"

#include "base/files/OutputFile.h"
#include "export/picture/CameraText.h"
#include "trace/FinalPicture.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace Tesserin::Gui {

namespace {

// A pass takes about this long, so that stopping waits no longer.
constexpr double passSeconds = 0.2;
constexpr int mostSamplesAPass = 64;

} // namespace

FinalPicturePane::FinalPicturePane(QWidget* parent)
    : QWidget(parent, Qt::Window), pictureLabel(new QLabel), statusLabel(new QLabel),
      saveButton(new QPushButton(tr("Save as..."))) {
    setWindowTitle(tr("Final picture"));
    auto* scroll = new QScrollArea;
    scroll->setWidget(pictureLabel);
    scroll->setWidgetResizable(true);
    pictureLabel->setAlignment(Qt::AlignCenter);
    auto* stopButton = new QPushButton(tr("Stop"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(statusLabel, 1);
    buttons->addWidget(stopButton);
    buttons->addWidget(saveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    saveButton->setEnabled(false);
    connect(stopButton, &QPushButton::clicked, this, &FinalPicturePane::stop);
    connect(saveButton, &QPushButton::clicked, this, &FinalPicturePane::save);
}

FinalPicturePane::~FinalPicturePane() {
    stop();
}

void FinalPicturePane::start(const Scene::Scene& scene, const Scene::Camera& camera,
                             const Base::Math::Float3& background,
                             const Trace::TraceSettings& settings) {
    stop();
    stopping = false;
    tracedCamera = camera;
    tracedSettings = settings;
    shown = QImage();
    shownSamples = 0;
    saveButton->setEnabled(false);
    statusLabel->setText(tr("Preparing the scene..."));
    auto copy = std::make_shared<const Scene::Scene>(scene);
    const int run = ++runs;
    worker = std::thread([this, run, copy, camera, background, settings] {
        QString error;
        std::unique_ptr<Trace::FinalPicture> picture =
            Trace::FinalPicture::create(*copy, settings, error);
        if (!picture || !picture->restart(camera, background, error)) {
            QMetaObject::invokeMethod(
                this, [this, run, error] { showError(run, error); }, Qt::QueuedConnection);
            return;
        }
        QElapsedTimer timer;
        timer.start();
        int pass = 1;
        while (!stopping && picture->samples() < mostSamples) {
            QElapsedTimer passTimer;
            passTimer.start();
            picture->addSamples(std::min(pass, mostSamples - picture->samples()));
            const double perSample = double(passTimer.nsecsElapsed()) * 1e-9 / pass;
            const QImage image = picture->image();
            const int samples = picture->samples();
            const double seconds = double(timer.nsecsElapsed()) * 1e-9;
            QMetaObject::invokeMethod(
                this,
                [this, run, image, samples, seconds] { showPass(run, image, samples, seconds); },
                Qt::QueuedConnection);
            pass = perSample > 0.0 ? std::clamp(int(passSeconds / perSample), 1, mostSamplesAPass)
                                   : mostSamplesAPass;
        }
    });
}

void FinalPicturePane::stop() {
    stopping = true;
    if (worker.joinable())
        worker.join();
    // Passes still on their way are not shown.
    ++runs;
}

QString FinalPicturePane::status() const {
    return statusLabel->text();
}

void FinalPicturePane::showPass(int run, const QImage& image, int samples, double seconds) {
    if (run != runs)
        return;
    shown = image;
    shownSamples = samples;
    pictureLabel->setPixmap(QPixmap::fromImage(image));
    statusLabel->setText(tr("%1 samples a pixel in %2 s").arg(samples).arg(seconds, 0, 'f', 1));
    saveButton->setEnabled(true);
    emit passShown(samples);
}

void FinalPicturePane::showError(int run, const QString& error) {
    if (run != runs)
        return;
    statusLabel->setText(tr("Cannot trace the picture: %1.").arg(error));
}

bool FinalPicturePane::saveTo(const QString& fileName, QString& error) const {
    const QString format = QFileInfo(fileName).suffix().toLower();
    // The options that trace the same picture again on the command line.
    const Export::Picture::DrawingNote drawing{
        Export::Picture::drawingSettings(shown.size(), std::nullopt, tracedCamera),
        QString(),
        {QStringLiteral("trace"),
         (QStringList{QStringLiteral("--renderer"), QStringLiteral("trace"),
                      QStringLiteral("--spp"), QString::number(shownSamples)} +
          tracedSettings.optionWords())
             .join(QLatin1Char(' '))}};
    QByteArray bytes;
    if (shown.isNull() ||
        !Export::Picture::encodeShownPicture(
            shown, format == QLatin1String("jpg") ? QStringLiteral("jpeg") : format, traced,
            drawing, bytes, error))
        return false;
    Base::Files::OutputFile file(fileName);
    if (!file.open() || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

void FinalPicturePane::save() {
    const QString name = QFileDialog::getSaveFileName(this, tr("Save the final picture"), QString(),
                                                      tr("Pictures (*.png *.jpg)"));
    QString error;
    if (!name.isEmpty() && !saveTo(name, error))
        statusLabel->setText(tr("Cannot write %1.").arg(name));
}

} // namespace Tesserin::Gui
