// What a relay is told: its folders, who it is on the GTS, how it heads its
// bulletins, when an inbox file counts as complete, what it holds for an
// operator, its clock and its log.
#ifndef XBTCONV_RELAY_RELAY_OPTIONS_H_
#define XBTCONV_RELAY_RELAY_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "relay/hold_rules.h"

namespace xbtconv {

enum class LogFormat { kText, kJson };

/// The relay as a WIS2 node: where its data files go and are published,
/// the broker it announces them on, and what its discovery record says.
/// Off while `broker` is empty.
struct Wis2Options {
  std::string broker;      // mqtt://USER:PASSWORD@HOST:PORT or mqtts://...
  std::string password;    // when the URL has none (from --wis2-password-file or the config)
  std::string centreId;    // "au-imos": lower case, words joined by dashes
  std::string dataFolder;  // YYYY/MM/DD/*.bufr4 and metadata/, served over HTTP
  std::string baseUrl;     // where the centre's web server publishes dataFolder
  std::string metadataId = "xbt-profiles";  // the local part of the dataset's record id
  bool gtsHint = false;                     // notifications name the bulletin's TTAAii and CCCC
  std::string title = "XBT temperature profiles";
  std::string description =
      "Sea temperature profiles measured by expendable bathythermographs (XBT) dropped from "
      "ships, quality-controlled, as WMO BUFR (template 3 15 004), one file a drop.";
  std::string contactName, contactEmail, contactOrganization;
  bool enabled() const { return !broker.empty(); }
};

struct RelayOptions {
  std::string inbox;    // where messages arrive (shared with those who send them)
  std::string outbox;   // the GTS bulletins, and nothing else
  std::string archive;  // YYYY/MM/DD/ inputs sent, YYYY/MM/YYYY-MM-DD.nc collections
  std::string state;    // the ledger, held/, duplicates/, failed/ and the relay's work folder
  std::string cccc;     // the location indicator of the compiling centre
  int centre = 65535;   // BUFR originating centre (Common Code table C-11)
  int subcentre = 0;
  int iiFirst = 1;  // the bulletins' ii, and the range a burst may take more from
  int iiLast = 19;
  int channelDigits = 3;            // of the channel sequence number: 3, or 5 where the link agrees
  int bulletinDrops = 100;          // drops one bulletin carries at most
  double settleSeconds = 5;         // unchanged this long, a file not renamed in is complete
  bool once = false;                // take what is there, then stop
  bool batch = false;               // up to 100 bulletins or 60 s to a file, CCCCNNNNNNNN.b
  std::optional<std::int64_t> now;  // the clock, fixed (for QC and headings)
  std::string logFile;              // "" for standard error
  std::string metricsFile;          // Prometheus text, written every minute ("" for none)
  LogFormat logFormat = LogFormat::kText;
  HoldRules hold;
  Wis2Options wis2;
};

/// Bulletins a batch file holds at most, and how long it stays open.
inline constexpr std::size_t kBatchBulletins = 100;
inline constexpr std::int64_t kBatchSeconds = 60;

}  // namespace xbtconv

#endif  // XBTCONV_RELAY_RELAY_OPTIONS_H_
