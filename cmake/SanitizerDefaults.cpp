// SPDX-License-Identifier: GPL-3.0-or-later
// The sanitizers' options for every instrumented executable of the tree, read by their runtimes
// before main. The environment's ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS come after these
// and win.

extern "C" {

// Leaks are checked at exit; a report fails the test. The search for a bad initialisation order
// between our files costs nothing at run time.
//
// The application itself, as the end-to-end rows start it, is not checked for leaks by
// default: ended by SIGTERM in the middle of its work, with the desktop's keyring and bus clients
// below it, it leaves blocks whose owners are the platform libraries' (suppressed below) but
// whose contents were allocated through Qt, whose frames the fast unwinder cannot follow, so no
// suppression can name them. The rows that end it by its quit command (the editor's, a board
// with slides, a terminal) turn the check on, with whole stacks, in its environment.
//
// Programs that hold the web engine (the application, the slide renderer's tests) do not check
// that sizes of deletes match: the engine's own allocator frees with sized deletes of another
// size, inside code that is not ours.
//
// The slide renderer's tests unwind allocations fully for their leak check: the engine and the
// PDF library allocate through QtCore, whose frames the fast unwinder cannot cross, so a block
// of theirs kept at exit showed a stack ending inside QtCore, short of the module its
// suppression names.
#if defined(WEXLY_SANITIZE_WEB_ENGINE) && !defined(WEXLY_SANITIZE_APPLICATION)
#define WEXLY_WEB_ENGINE_OPTIONS ":new_delete_type_mismatch=0:fast_unwind_on_malloc=0"
#elif defined(WEXLY_SANITIZE_WEB_ENGINE)
#define WEXLY_WEB_ENGINE_OPTIONS ":new_delete_type_mismatch=0"
#else
#define WEXLY_WEB_ENGINE_OPTIONS ""
#endif
// strstr is not intercepted: the speech service's client reads its replies with it, which the
// interceptor's checks made quadratic (listing espeak-ng's voices took minutes).
//
// __tls_get_addr is not intercepted: this runtime takes a thread's dynamic TLS block for one
// with an old C library's header when the block happens to sit at that header's offset in its
// page, and the leak check then scans a range read from the bytes before it and dies at exit
// ("Tracer caught signal 11") after every test passed, as it did on a busy machine.
// The blocks are heap blocks the thread's own TLS points at, so their pointers are still found.
const char* __asan_default_options()
{
#if defined(WEXLY_SANITIZE_APPLICATION)
    return "detect_leaks=0:print_suppressions=0:check_initialization_order=1:intercept_strstr=0:intercept_tls_get_addr=0" WEXLY_WEB_ENGINE_OPTIONS;
#else
    return "detect_leaks=1:print_suppressions=0:check_initialization_order=1:intercept_strstr=0:intercept_tls_get_addr=0" WEXLY_WEB_ENGINE_OPTIONS;
#endif
}

// Undefined behaviour ends the program with a stack, as a failed check would.
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Memory the libraries below us keep for the life of the process, named by their modules:
// fontconfig's caches, the PDF engine's global state, the keyring's client, the script engine's
// blocks (held from its own mapped heap, which the leak check does not scan), the D-Bus,
// GLib and X clients of Qt's platform plugins, the GL driver's strings that the X platform's
// first context makes (the driver is unloaded by exit, so only the GL loader's frames name it),
// the speech service's client (whose texts made with vasprintf show stacks cut short inside the
// C library; no code of ours calls it) and the FFmpeg buffers that Qt's media player plugin keeps
// after a segment played from memory. A block we allocate ourselves and lose still shows: its
// stack runs through none of them.
const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libsecret-1.so\n"
           "leak:libQt6Pdf.so\n"
           "leak:libQt6WebEngineCore.so\n"
           "leak:libQt6Qml.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libxcb.so\n"
           "leak:libX11.so\n"
           "leak:libGLX.so\n"
           "leak:libGLdispatch.so\n"
           "leak:libspeechd.so\n"
           "leak:__vasprintf_internal\n"
           "leak:libavutil.so\n";
}

} // extern "C"
