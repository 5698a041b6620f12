#include <QOpenGLContext>
#include <QtWidgets/QLabel>
