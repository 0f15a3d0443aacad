#include "shell/services/ProgramCommandLine.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

// What the message handler says should Qt give up on the platform while the application is
// built: set just before, since a handler takes no context of its own.
QByteArray g_unopened;
QtMessageHandler g_previous = nullptr;

// Qt would abort with a word about reinstalling, which misleads a user who is merely outside a
// desktop session; its own warnings before it, which say what failed, still go through.
void noWindowsHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        g_previous(type, context, message);
        return;
    }
    std::fputs(g_unopened.constData(), stderr);
    std::fflush(stderr);
    // Half an application is built: no exit handlers run over it.
    std::_Exit(ProgramCommandLine::NoGraphicalSession);
}

// The options of every Qt program with windows, which the graphical application takes from
// the command line when it is built: let through, and left out of the help.
void acceptQtOptions(QCommandLineParser &parser)
{
    const auto hidden = [&parser](const char *name, const QString &value) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), value);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    };
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "geometry",
                             "style", "stylesheet"})
        hidden(name, QStringLiteral("value"));
    for (const char *name : {"reverse", "widgetcount"})
        hidden(name, QString());
}

} // namespace

ProgramCommandLine::ProgramCommandLine(const QString &description, const QString &helpDescription)
    // Not addHelpOption(): its --help-all would list Qt's options, and only process(), which
    // ends the program where it likes, honours it.
    : m_help({QStringLiteral("h"), QStringLiteral("help")}, helpDescription),
      m_version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Displays version information."))
{
    // Qt's own options are words after a single dash ("-platform"), so ours may be too.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.setApplicationDescription(description);
    m_parser.addOption(m_help);
    m_parser.addOption(m_version);
    acceptQtOptions(m_parser);
}

void ProgramCommandLine::addOption(const QCommandLineOption &option)
{
    m_parser.addOption(option);
}

std::optional<int> ProgramCommandLine::read(int argc, char *argv[])
{
    // The usage line names the program as it was started; the parser reads it from here.
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    m_name = QFileInfo(arguments.value(0)).fileName();
    const bool parsed = m_parser.parse(arguments);
    if (!parsed || !m_parser.positionalArguments().isEmpty()) {
        QTextStream(stderr) << m_name << ": "
                            << (parsed ? QStringLiteral("Unexpected argument: ")
                                             + m_parser.positionalArguments().join(QLatin1Char(' '))
                                       : m_parser.errorText())
                            << "\n\n"
                            << m_parser.helpText();
        return UsageError;
    }
    if (m_parser.isSet(m_help)) {
        QTextStream(stdout) << m_parser.helpText();
        return 0;
    }
    if (m_parser.isSet(m_version)) {
        QTextStream(stdout) << m_name << ' ' << OMBRIX_VERSION << '\n';
        return 0;
    }
    m_platform = m_parser.value(QStringLiteral("platform"));
    m_displayNamed = m_parser.isSet(QStringLiteral("display"));
    return std::nullopt;
}

std::unique_ptr<QApplication> ProgramCommandLine::openGraphicalSession(int &argc, char **argv) const
{
    const QString platform = m_platform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : m_platform;
    const QString lead = m_name + QStringLiteral(": needs a graphical session to open its windows: ");
    if (platform.isEmpty() && !m_displayNamed && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        QTextStream(stderr) << lead
                            << "no display is set (DISPLAY and WAYLAND_DISPLAY are empty). Start it from the "
                               "desktop, or with DISPLAY naming a display.\n";
        std::exit(NoGraphicalSession);
    }
    QString why;
    if (platform.isEmpty()) {
        QStringList named;
        for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (!qEnvironmentVariableIsEmpty(variable))
                named << QString::fromLatin1(variable) + QLatin1Char('=') + qEnvironmentVariable(variable);
        }
        why = QStringLiteral("the display could not be opened");
        if (!named.isEmpty())
            why += QStringLiteral(" (") + named.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else {
        why = QStringLiteral("the platform \"%1\" could not be started").arg(platform);
    }
    g_unopened = (lead + why + QLatin1Char('\n')).toLocal8Bit();
    g_previous = qInstallMessageHandler(noWindowsHandler);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(g_previous);
    return app;
}
