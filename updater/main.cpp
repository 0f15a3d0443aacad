#include "updater/window/Form1.h"
#include "shell/services/ProgramCommandLine.h"
#include "shell/services/QtMessageBoxService.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Every answer on the command line comes before the window, whose run rewrites files.
    ProgramCommandLine commandLine(
        QStringLiteral(
            "Brings the files of its own folder up to the current format, in a window: the language\n"
            "files italian.lng and english.lng take the new interface texts of italian.new and\n"
            "english.new and keep their own tables, and conf.xml is migrated; each former file is\n"
            "kept as a .old file and the log is saved as agg.log.\n"
            "Started without arguments it runs at once; it takes no other arguments."),
        QStringLiteral("Displays this help and touches no file."));
    if (const std::optional<int> code = commandLine.read(argc, argv))
        return *code;

    const auto app = commandLine.openGraphicalSession(argc, argv);
    QApplication::setApplicationName(QStringLiteral("update"));
    QApplication::setApplicationVersion(QStringLiteral(OMBRIX_VERSION));
    QtMessageBoxService boxes;
    // The files it brings up to date are those beside it.
    Form1 form(QCoreApplication::applicationDirPath(), boxes);
    boxes.setParentWidget(&form);
    form.show();
    return QApplication::exec();
}
