/*
 * Reads the command line, which can end the run at once with the exit code it returns, then opens
 * the graphical session and builds the program from the chosen program folder and settings file.
 */
#include "app/Program.h"
#include "shell/services/ProgramCommandLine.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    ProgramCommandLine commandLine(QStringLiteral("Watches and drives a home-automation bus."),
                                   QStringLiteral("Displays this help."));
    const QCommandLineOption folder(QStringLiteral("program-folder"),
                                    QStringLiteral("Folder with the language files, conf.xml and ico.icl."),
                                    QStringLiteral("folder"));
    const QCommandLineOption settingsFile(QStringLiteral("settings"),
                                          QStringLiteral("Settings kept in this INI file instead of the user's own."),
                                          QStringLiteral("file"));
    commandLine.addOption(folder);
    commandLine.addOption(settingsFile);
    if (const std::optional<int> code = commandLine.read(argc, argv))
        return *code;

    // The session is declared before the program, so it is destroyed after it.
    const auto app = commandLine.openGraphicalSession(argc, argv);
    Program::Seams seams;
    // A relative folder is made absolute against the current directory; without the option, the
    // executable's folder is used.
    seams.programFolder = commandLine.isSet(folder) ? QDir(commandLine.value(folder)).absolutePath()
                                                    : QCoreApplication::applicationDirPath();
    seams.settingsFile = commandLine.value(settingsFile);
    Program program(std::move(seams));
    program.start();
    // The window of a second start stays silent; its standard error says why it closes.
    if (program.window().isSecondInstance())
        QTextStream(stderr) << "ombrix: another Ombrix runs on these settings (lock "
                            << QDir::toNativeSeparators(program.lockFile()) << "); this one closes.\n";
    // A second instance also enters the loop; it ends through the queued quit once the main window
    // signals programEnded.
    return QApplication::exec();
}
