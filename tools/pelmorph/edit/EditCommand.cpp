// Running the editor until the user stops it.
#include "EditCommand.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <optional>
#include <thread>

#include "DocumentError.h"
#include "EditServer.h"
#include "EditSession.h"

extern char** environ;

namespace {

// Asks the desktop to open `address`; says so when it cannot.
void OpenBrowser(const std::string& address) {
  std::string program = "xdg-open";
  char* arguments[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
  // The child takes Ctrl+C as usual: the mask this process set is not its.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  int failed = posix_spawnp(&child, program.c_str(), nullptr, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    std::cerr << "pelmorph edit: cannot start xdg-open; open the address yourself" << std::endl;
    return;
  }
  // xdg-open hands the address to the browser and ends.
  std::thread([child] {
    int status = 0;
    waitpid(child, &status, 0);
  }).detach();
}

}  // namespace

int EditCommand::Run(std::unique_ptr<SymbolDocument> document, const std::string& output,
                     bool force, int port, bool open, bool json) {
  // Ctrl+C and SIGTERM are received by one thread, which stops the
  // server; no other thread (the HTTP library's included) takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::string file = document->File();
  EditSession session(std::move(document), output, force);
  EditServer server(session);
  std::string why;
  if (!server.Bind(port, &why)) {
    if (json)
      std::cout << DocumentError("", "", why).Json() << std::endl;
    else
      std::cerr << "pelmorph: error: " << why << std::endl;
    return 2;
  }
  if (json)
    std::cout << nlohmann::ordered_json{{"editing", file},
                                        {"output", output},
                                        {"address", server.Address()}}
                     .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
              << std::endl;
  else
    std::cout << "pelmorph edit: editing " << file << ", saving to " << output << "\n"
              << "  open " << server.Address() << "\n"
              << "  Ctrl+C ends the editor" << std::endl;
  if (open) OpenBrowser(server.Address());

  // The first Ctrl+C stops the editor; should the stop take long (the
  // document thread finishing a long request), a second one ends the
  // process at once, by the signal's usual course (OutputFile's handler
  // removes a temporary on the way).
  std::atomic<bool> served{false};
  std::thread signals([&] {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> stopping;
    bool told = false;
    const timespec tick{0, 100 * 1000 * 1000};
    while (!served) {
      siginfo_t info;
      const int received = sigtimedwait(&stopSignals, &info, &tick);
      if (received > 0 && stopping) {
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, received);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        raise(received);
      } else if (received > 0) {
        stopping = Clock::now();
        server.Stop();
      } else if (stopping && !told && Clock::now() - *stopping > std::chrono::seconds(1)) {
        told = true;
        std::cerr << "pelmorph edit: stopping after the request being carried out (Ctrl+C again "
                     "ends at once, saving nothing)"
                  << std::endl;
      }
    }
  });
  server.Serve();
  served = true;
  signals.join();

  std::vector<std::string> unsaved = session.Unsaved();
  if (json) {
    std::cout << nlohmann::ordered_json{{"stopped", true}, {"output", output}, {"unsaved", unsaved}}
                     .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
              << std::endl;
    return 0;
  }
  if (unsaved.empty()) {
    std::cout << "pelmorph edit: stopped; no unsaved changes" << std::endl;
    return 0;
  }
  std::cerr << "pelmorph edit: stopped; " << unsaved.size() << " change"
            << (unsaved.size() == 1 ? " was" : "s were") << " not saved to " << output << ":\n";
  for (const std::string& line : unsaved) std::cerr << "  " << line << "\n";
  std::cerr.flush();
  return 0;
}
