// The application object, the three entry points, event delivery and the
// processing of pending events.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFontDatabase>
#include <QIcon>
#include <QThread>
#include <memory>

#include "ui/ez_automation.h"
#include "ui/ez_internal.h"

// The resources live in a static library: they must be named to be linked in.
static void initResources() {
    // Each name is the base name of a .qrc file compiled into the library; the call registers its
    // resources with the resource system.
    Q_INIT_RESOURCE(korvane);
    Q_INIT_RESOURCE(help);
}

namespace ez {

namespace {

// Never destroyed: it lives until the process ends, after every other
// static object that may still refer to it.
QApplication* application = nullptr;
// QApplication keeps references to argc and argv for its whole life, so the count, the owned
// strings and the pointer array are held here, not on EZ_INITAPP's stack.
int applicationArgc = 0;
std::vector<std::string> applicationArgs;
std::vector<char*> applicationArgv;
// The number of ProgramChange objects alive now; above zero while any of them is in scope, nested
// ones included.
int programChangeDepth = 0;

// Families the forms ask for that a Linux desktop rarely has.
void addFontSubstitutes() {
    const QStringList families = QFontDatabase::families();
    const auto substitute = [&](const QString& wanted, const QStringList& candidates) {
        // A family the desktop already has is left alone; otherwise the first candidate present
        // wins, and with none present no substitution is made.
        if (families.contains(wanted, Qt::CaseInsensitive))
            return;
        for (const QString& candidate : candidates) {
            if (families.contains(candidate, Qt::CaseInsensitive)) {
                QFont::insertSubstitution(wanted, candidate);
                return;
            }
        }
    };
    const QStringList sans = {"DejaVu Sans", "Liberation Sans", "Noto Sans"};
    for (const char* name : {"Verdana", "Tahoma", "Veranda", "MS Sans Serif", "Arial"})
        substitute(name, sans);
    substitute("Times New Roman", {"DejaVu Serif", "Liberation Serif", "Noto Serif"});
    for (const char* name : {"Modern", "Courier New", "Courier"})
        substitute(name, {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono"});
}

}  // namespace

State& state() {
    // Built on the first call and shared by every caller for the rest of the process.
    static State s;
    return s;
}

ProgramChange::ProgramChange() {
    ++programChangeDepth;
}
ProgramChange::~ProgramChange() {
    --programChangeDepth;
}
bool programChangeActive() {
    return programChangeDepth > 0;
}

int deliver(int serial, int id, int msg, int value) {
    Form* form = formBySerial(serial);
    return form ? deliver(form, id, msg, value) : 0;
}

// Returns the cancel flag the handler set, or 0 when there is no form or no handler is registered.
int deliver(Form* form, int id, int msg, int value) {
    State& st = state();
    if (!form || !st.events)
        return 0;
    // Copied: the handler may unload the form while it runs.
    const std::string name = ss(form->name);
    // The handler gets a copy, so a change it makes to the value is not passed back to the caller.
    int v = value;
    int cancel = 0;
    st.events(name, id, msg, v, cancel);
    return cancel;
}

}  // namespace ez

using namespace ez;

void EZ_INITAPP(int argc, char** argv) {
    // Arguments are copied only when this call makes the QApplication; one made elsewhere is used
    // as it is.
    if (!QApplication::instance()) {
        applicationArgs.clear();
        for (int i = 0; i < argc; ++i)
            applicationArgs.emplace_back(argv[i]);
        // With no arguments a program name is supplied, so argv[0] always exists.
        if (applicationArgs.empty())
            applicationArgs.emplace_back("korvane");
        applicationArgv.clear();
        for (std::string& arg : applicationArgs)
            applicationArgv.push_back(arg.data());
        // argv ends with a null pointer that argc does not count: three arguments give argc 3 and
        // four array entries.
        applicationArgv.push_back(nullptr);
        applicationArgc = int(applicationArgs.size());
        application = new QApplication(applicationArgc, applicationArgv.data());
    }
    // The remaining setup runs on the first call only, whoever made the QApplication.
    static bool once = false;
    if (once)
        return;
    once = true;
    initResources();
    // The event loop keeps running when the last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName("korvane");
    // Adwaita replaces the fallback theme only when none is set or it is hicolor.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == "hicolor")
        QIcon::setFallbackThemeName("Adwaita");
    addFontSubstitutes();
    QApplication::setWindowIcon(iconByName("$!PGM"));
}

void EZ_SETENTRYPOINTS(EzFormDesignFn design, EzFormEventsFn events) {
    state().design = design;
    state().events = events;
}

int EZ_GUIRUN(EzStartUpFn startUp, EzFormDesignFn design, EzFormEventsFn events, int argc,
              char** argv) {
    EZ_INITAPP(argc, argv);
    EZ_SETENTRYPOINTS(design, events);
    if (startUp)
        startUp();
    int code = 0;
    // The event loop runs only if startUp left a form named MAIN; otherwise 0 is returned once the
    // forms are destroyed.
    if (EZ_ISFORM("MAIN"))
        code = QApplication::exec();
    destroyAllForms();
    return code;
}

void EZ_RESET() {
    destroyAllForms();
    // Widgets queued for deletion by destroyAllForms are deleted now, before the state they might
    // refer to is reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    State& st = state();
    st.designing = nullptr;
    st.layer = 0;
    st.foreground = -1;
    st.background = -1;
    st.font = -1;
    st.pendingMenus.clear();
    st.fonts.clear();
    st.colors.clear();
    st.tooltipText.clear();
    st.lastTooltip.clear();
    st.controlListForm.clear();
    st.controlList.clear();
    st.imageFolder.clear();
    st.formLoadedHook = nullptr;
    forgetSecretClipboard();
    EZ_SETIDLEHANDLER(0, nullptr);
    EZ_SHOWHIDDENFORMS();  // the forms are gone: only forgets their names
}

void EZ_DOEVENTS(int count) {
    // A waiting loop calls this again and again; when nothing is pending,
    // yield the processor now and then instead of spinning.
    static int idleCalls = 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    bool any = false;
    // A count of zero or less still gives one pass; passes stop at the first one that processed
    // nothing.
    for (int i = 0; i < std::max(1, count); ++i) {
        QCoreApplication::sendPostedEvents();
        const bool processed =
            dispatcher ? dispatcher->processEvents(QEventLoop::AllEvents) : false;
        if (!dispatcher)
            QCoreApplication::processEvents();
        any = any || processed;
        if (!processed)
            break;
    }
    // Any processed event resets the run of idle calls; from the 51st idle call in a row, each
    // further idle call sleeps 2 ms.
    idleCalls = any ? 0 : idleCalls + 1;
    if (idleCalls > 50)
        QThread::msleep(2);
}

std::string EZ_APPPATH() {
    State& st = state();
    // With no path set, the application's folder with a trailing slash is returned, or "./" when
    // no application object exists.
    if (st.appPath.isEmpty()) {
        QString dir =
            QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString(".");
        return ss(dir.endsWith('/') ? dir : dir + '/');
    }
    return ss(st.appPath);
}

void EZ_SETAPPPATH(const std::string& folder) {
    QString dir = qs(folder);
    // An empty folder stays empty, so EZ_APPPATH falls back to the application's folder; a
    // trailing backslash is accepted as it is.
    if (!dir.isEmpty() && !dir.endsWith('/') && !dir.endsWith('\\'))
        dir += '/';
    state().appPath = dir;
}

void EZ_SETIMAGEFOLDER(const std::string& folder) {
    state().imageFolder = qs(folder);
}

void EZ_SETCLIPBOARD(const std::string& text) {
    QGuiApplication::clipboard()->setText(qs(text));
}

std::string EZ_GETCLIPBOARD() {
    return ss(QGuiApplication::clipboard()->text());
}

void EZ_ONFORMLOADED(std::function<void(const std::string& form)> hook) {
    state().formLoadedHook = std::move(hook);
}
