#include "app/forms.h"
#include "platform/widgets/bootstrap.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication a(argc, argv);
    platform::bootstrapApplication();
    return app::runProgram(app::ConnectionDefaults{}, QApplication::arguments().mid(1));
}
