#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include <memory>
#include <optional>

class QApplication;

// The command line both programs share, read before any window exists so that --help,
// --version and a mistake answer on a text console. Qt's own options ("-platform offscreen")
// are let through for the graphical application; a mistake or a stray argument prints the usage
// and ends with UsageError, whatever else was asked; --version names the program as it was
// started (a link's name included).
class ProgramCommandLine
{
public:
    static constexpr int UsageError = 2;
    // No window can be opened: the program needs a graphical session.
    static constexpr int NoGraphicalSession = 1;

    ProgramCommandLine(const QString &description, const QString &helpDescription);

    void addOption(const QCommandLineOption &option);

    // Gives the exit code when the program is to stop here.
    std::optional<int> read(int argc, char *argv[]);

    bool isSet(const QCommandLineOption &option) const { return m_parser.isSet(option); }
    QString value(const QCommandLineOption &option) const { return m_parser.value(option); }

    // The graphical application. When there is no display to open its windows on, it says so on
    // the standard error, in place of Qt's abort, and ends the process with NoGraphicalSession.
    std::unique_ptr<QApplication> openGraphicalSession(int &argc, char **argv) const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QString m_name;
    QString m_platform;  // the platform plugin asked for on the command line
    bool m_displayNamed = false;
};
