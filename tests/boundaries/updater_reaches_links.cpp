// Built only by the test updater_sees_only_enginecore, with the updater's include roots: the
// updater's code sees the engine parts it links and no others. The preprocessor is asked
// whether each header would be found, so nothing else about the header can fail the build.
#if !__has_include("engine/config/IniDocument.h")
#error "engine/config/IniDocument.h, of the engine core the updater links, is out of its reach"
#endif
#if __has_include("engine/links/CommandLink.h")
#error "engine/links/CommandLink.h is within the updater's reach: it links more of the engine than its core"
#endif
