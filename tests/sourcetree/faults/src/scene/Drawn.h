#include <QOpenGLContext>
#include <QString>
