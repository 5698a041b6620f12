#include <QOpenGLContext>
#include <QString>
#include <engine/build/Upward.h>
