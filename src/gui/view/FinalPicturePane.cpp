#include "FinalPicturePane.h"

#include "EngineWidget.h"
#include "FinalPictureSettingsPanel.h"
#include "base/files/OutputFile.h"
#include "export/picture/CameraText.h"
#include "trace/FinalPicture.h"

#include <QCloseEvent>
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
// How often a followed view is looked at, and its picture copied during a drag.
constexpr int followMs = 50;
// The least time between two grabs of the dragged view's picture.
constexpr int grabIntervalMs = 250;

} // namespace

FinalPicturePane::FinalPicturePane(QWidget* parent)
    : QWidget(parent, Qt::Window), pictureLabel(new QLabel),
      settingsPanel(new FinalPictureSettingsPanel(mostSamples)), statusLabel(new QLabel),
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
    auto* pictureAndSettings = new QHBoxLayout;
    pictureAndSettings->addWidget(scroll, 1);
    pictureAndSettings->addWidget(settingsPanel, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pictureAndSettings, 1);
    layout->addLayout(buttons);
    saveButton->setEnabled(false);
    connect(stopButton, &QPushButton::clicked, this, &FinalPicturePane::stop);
    connect(saveButton, &QPushButton::clicked, this, &FinalPicturePane::save);
    followTimer.setInterval(followMs);
    connect(&followTimer, &QTimer::timeout, this, &FinalPicturePane::followView);
    connect(settingsPanel, &FinalPictureSettingsPanel::changed, this,
            &FinalPicturePane::applySettings);
}

FinalPicturePane::~FinalPicturePane() {
    stop();
}

void FinalPicturePane::start(const Scene::Scene& scene, const Scene::Camera& camera,
                             const Base::Math::Float3& background,
                             const Trace::TraceSettings& settings) {
    stop();
    prepared.reset();
    preparedScene = std::make_shared<const Scene::Scene>(scene);
    // The view's scene is the one traced only once startFromView says so.
    tracedFrame.reset();
    begin(camera, background, settings);
}

void FinalPicturePane::begin(const Scene::Camera& camera, const Base::Math::Float3& background,
                             const Trace::TraceSettings& settings) {
    stop();
    stopping = false;
    tracedSettings = settings;
    shown = QImage();
    shownSamples = 0;
    lastCamera = camera;
    viewDragged = false;
    saveButton->setEnabled(false);
    statusLabel->setText(tr("Preparing the scene..."));
    const int run = ++runs;
    // The worker alone touches the picture until it is joined; a later start through another
    // camera of the same scene takes it over, its acceleration structure already built.
    worker = std::thread([this, run, scene = preparedScene, picture = prepared, camera, background,
                          settings, limit = samplesLimit]() mutable {
        QString error;
        if (!picture)
            picture = Trace::FinalPicture::create(*scene, settings, error);
        prepared = picture;
        if (!picture || !picture->restart(camera, background, error)) {
            QMetaObject::invokeMethod(
                this, [this, run, error] { showError(run, error); }, Qt::QueuedConnection);
            return;
        }
        QElapsedTimer timer;
        timer.start();
        int pass = 1;
        while (!stopping && picture->samples() < limit) {
            QElapsedTimer passTimer;
            passTimer.start();
            picture->addSamples(std::min(pass, limit - picture->samples()));
            // The picture shown counts too: with the denoiser it may take as long as a pass.
            const QImage image = picture->image();
            const double perSample = double(passTimer.nsecsElapsed()) * 1e-9 / pass;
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

// Blocks until the worker returns; without a worker it only sets the flag and bumps the run
// number.
void FinalPicturePane::stop() {
    stopping = true;
    if (worker.joinable())
        worker.join();
    // Passes still on their way are not shown.
    ++runs;
}

void FinalPicturePane::follow(EngineWidget* view) {
    followed = view;
    // The settings may have changed: the scene is built again with them.
    stop();
    prepared.reset();
    tracedFrame.reset();
    startFromView();
    followTimer.start();
}

void FinalPicturePane::startFromView() {
    if (!followed)
        return;
    stop();
    const RedrawSchedule::Frame frame = followed->shownFrame();
    // Only a new scene is copied and built again; a new camera or background is only a new
    // picture of it.
    const bool sameScene = prepared && tracedFrame &&
                           tracedFrame->sceneGeneration == frame.sceneGeneration &&
                           tracedFrame->primitives == frame.primitives;
    const QColor colour = followed->backgroundColor();
    const Base::Math::Float3 background = {float(colour.redF()), float(colour.greenF()),
                                           float(colour.blueF())};
    if (sameScene)
        begin(followed->camera(), background, settingsPanel->settings());
    else
        start(followed->scene(), followed->camera(), background, settingsPanel->settings());
    tracedFrame = frame;
}

void FinalPicturePane::followView() {
    if (!followed || !isVisible())
        return;
    if (followed->isDragging()) {
        // The trace rests so that the view moves smoothly; its picture stands in meanwhile.
        if (!viewDragged) {
            stop();
            viewDragged = true;
            statusLabel->setText(tr("Following the view: the picture is traced again when the "
                                    "mouse is released."));
        }
        // Grabbing draws the view's scene once more, so only a frame the view has not shown
        // here yet is grabbed, and not more often than a few times a second.
        const RedrawSchedule::Frame shownNow = followed->shownFrame();
        if (grabbedFrame && *grabbedFrame == shownNow && sinceGrab.isValid())
            return;
        if (sinceGrab.isValid() && sinceGrab.elapsed() < grabIntervalMs)
            return;
        const QImage frame = followed->grabFramebuffer();
        if (!frame.isNull())
            pictureLabel->setPixmap(QPixmap::fromImage(frame));
        grabbedFrame = shownNow;
        sinceGrab.start();
        return;
    }
    grabbedFrame.reset();
    sinceGrab.invalidate();
    if (viewDragged || !tracedFrame || !(*tracedFrame == followed->shownFrame()))
        startFromView();
}

void FinalPicturePane::applySettings() {
    samplesLimit = settingsPanel->samples();
    if (followed)
        follow(followed);
}

void FinalPicturePane::closeEvent(QCloseEvent* e) {
    // A closed pane costs nothing: its trace stops and its copy of the scene goes until it is
    // asked for again.
    followTimer.stop();
    stop();
    prepared.reset();
    preparedScene.reset();
    QWidget::closeEvent(e);
}

QSize FinalPicturePane::sizeFor(const QSize& picture) const {
    // Room for the scroll area's frame and the layout's margins, and the buttons' row.
    return picture + QSize(settingsPanel->sizeHint().width() + 60, 80);
}

QString FinalPicturePane::status() const {
    return statusLabel->text();
}

void FinalPicturePane::showPass(int run, const QImage& image, int samples, double seconds) {
    // After a first start() the run is 2; a stop() makes it 3, so a pass still queued with 2 ends
    // here.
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
        Export::Picture::drawingSettings(shown.size(), std::nullopt, lastCamera),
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
