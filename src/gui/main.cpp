// The program: the splash picture, the main window and the event loop.

#include "gui/view/EngineWidget.h"
#include "gui/window/FolderLookup.h"
#include "gui/window/MainWindow.h"
#include "gui/window/StartSplash.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPixmap>

int main(int argc, char** argv) {
#ifdef TESSERIN_HAVE_ICONS
    Q_INIT_RESOURCE(images);
#endif
    // Immediate-mode GL needs the compatibility profile, chosen before the application exists.
    Tesserin::Gui::EngineWidget::setDefaultSurfaceFormat();
    QApplication app(argc, argv);
    // The user's data folder (the recovery files) is named after these.
    QCoreApplication::setOrganizationName("Quorvane Software");
    QCoreApplication::setApplicationName("Tesserin");
    QGuiApplication::setDesktopFileName(TESSERIN_APP_ID);
    QCommandLineParser options;
    options.addHelpOption();
    options.addPositionalArgument("files", "Scripts to open, each in a tab.", "[FILE.vn...]");
    options.process(app);

    const QPixmap picture(QDir(Tesserin::Gui::miscFolder()).absoluteFilePath("splash.png"));
    Tesserin::Gui::StartSplash splash(picture);
    splash.showAboveWindow();
    app.processEvents();

    auto* window = new Tesserin::Gui::MainWindow();
    splash.handFocusTo(window);
    window->show();
    // A question about recovered scripts ends the splash: it is not shown again after it.
    bool asked = false;
    window->restoreSession([&splash, &asked] {
        splash.close();
        asked = true;
    });
    for (const QString& path : options.positionalArguments())
        window->openScript(path);
    window->focusCurrentEditor();
    if (!asked)
        splash.showAboveWindow();

    return app.exec();
}
