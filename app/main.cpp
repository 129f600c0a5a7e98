// Start-up: the application object with its title, the one window, the loop.
#include <clocale>
#include <cstdio>

#include "app/display_check.h"
#include "app/lumtabra_application.h"
#include "app/tlumtabra.h"
#include "base/standard_descriptors.h"
#include "platform/page_file/page_temporaries.h"

int main(int argc, char* argv[]) {
  base::OpenClosedStandardDescriptors();
  // Ctrl-C in the terminal that started the window, a logout, a kill: a page
  // being written leaves no temporary file behind.
  platform::temporaries::RemoveOnFatalSignals();
  // Numbers, dates and currency on the page follow the user's regional settings.
  std::setlocale(LC_ALL, "");
  // Without a display there is no window: say so, and what to do, rather than
  // let Qt abort.
  if (const std::string missing = app::KnownMissingDisplay(argc, argv); !missing.empty()) {
    std::fputs(app::NoDisplayMessage(missing).c_str(), stderr);
    return 1;
  }
  app::DisplayStartGuard display_guard;
  app::LumtabraApplication application(argc, argv);
  display_guard.End();
  TLumtabra window;
  application.SetMainWindow(&window);
  // "lumtabra TABLE", as a file manager starts it: Qt has taken its own
  // arguments out of argv by now, the first one left names the table. Its
  // bytes are kept as they are: a file name need not be valid UTF-8.
  if (argc > 1) window.OfferTable(argv[1]);
  window.show();
  // Closing the window, from its button, its close box or Alt+F4, ends the loop
  // with 0.
  return application.exec();
}
