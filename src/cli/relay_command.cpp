#include "cli/relay_command.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "cli/run_arguments.h"
#include "cli/word_suggestions.h"
#include "relay/inbox.h"
#include "relay/ledger.h"
#include "relay/relay.h"
#include "relay/relay_health.h"
#include "relay/relay_summaries.h"
#include "xbtconv/formats.h"
#include "xbtconv/reading.h"

namespace xbtconv {
namespace {

// The operator a release is logged under: who ran it (through sudo, the
// person behind it).
std::string currentUser() {
  if (const char* sudo = std::getenv("SUDO_USER"); sudo != nullptr && *sudo != '\0') return sudo;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr) return entry->pw_name;
  return "uid " + std::to_string(::getuid());
}

// A whole number from `first` to `last`, refused in the words xbt uses for
// every range: "an ii from 1 to 99, not '100'".
CLI::Validator inRange(int first, int last, const std::string& what) {
  return wholeNumber(first, last, [=](const std::string& text) {
    return what + " from " + std::to_string(first) + " to " + std::to_string(last) + ", not '" +
           text + "'";
  });
}

// The value the example configuration holds where a centre must put its
// own: the relay will not start with it.
constexpr const char* kPlaceholder = "SET-ME";

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string dayProblem(const std::string& text) {
  return text.size() == 10 && parseTime(text) ? ""
                                              : "expected a day YYYY-MM-DD, not '" + text + "'";
}

// A sender as --sender gives it: its folder's name, "=", and the call
// signs or IMO numbers it sends for, apart by commas.
bool splitSender(const std::string& text, std::string& name, std::vector<std::string>& platforms) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return false;
  name = text.substr(0, equals);
  platforms.clear();
  for (std::size_t at = equals + 1; at <= text.size();) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    if (comma > at) platforms.push_back(text.substr(at, comma - at));
    at = comma + 1;
  }
  // The folder's name, portable and never an input's; a word the log, the
  // status and the metrics can name without escaping.
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.';
  });
  return !platforms.empty() && plain && !isUploadName(name);
}

std::string senderProblem(const std::string& text) {
  std::string name;
  std::vector<std::string> platforms;
  return splitSender(text, name, platforms)
             ? ""
             : "a sender NAME=PLATFORM,... (a folder name of letters, digits, '-', '_' and "
               "'.', not starting with '.' or ending in '.tmp'; call signs or IMO numbers, or "
               "'*'), not '" +
                   text + "'";
}

}  // namespace

RelayCommand::RelayCommand(CLI::App& app)
    : command_(app.add_subcommand(
          "relay",
          "Run a real-time relay: messages from an inbox, quality-controlled, sent once each to "
          "the GTS as WMO bulletins and filed in an archive (release, status and report for its "
          "operator).")) {
  CLI::App* c = command_;
  c->add_option("--config", config_,
                "Read the options from this TOML or INI file (keys: their long names; the command "
                "line wins)");
  c->add_option("--inbox", options_.inbox, "Folder the messages arrive in");
  c->add_option("--outbox", options_.outbox, "Folder for the GTS bulletins (and nothing else)");
  c->add_option("--archive", options_.archive,
                "Folder for the inputs sent (YYYY/MM/DD/) and each day's netCDF collection");
  c->add_option("--state", options_.state,
                "Folder for the ledger (ledger.sqlite) and held/, duplicates/, failed/");
  c->add_option("--cccc", options_.cccc, "The compiling centre's location indicator (4 letters)")
      ->check(CLI::Validator(
          [](std::string& text) {
            return isLocationIndicator(text)
                       ? ""
                       : "a location indicator is 4 capital letters, not '" + text + "'";
          },
          "CCCC", "cccc"));
  c->add_option("--centre", options_.centre, "BUFR originating centre (Common Code table C-11)")
      ->check(inRange(0, 65535, "an originating centre"));
  c->add_option("--subcentre", options_.subcentre, "BUFR originating subcentre (default 0)")
      ->check(inRange(0, 65535, "an originating subcentre"));
  c->add_option("--ii", options_.iiFirst, "The bulletins' ii (default 01)")
      ->check(inRange(1, 99, "an ii"));
  c->add_option("--ii-last", options_.iiLast,
                "The last ii a burst may use when a heading is taken (default 19)")
      ->check(inRange(1, 99, "an ii"));
  c->add_option("--channel-digits", options_.channelDigits,
                "Digits of the channel sequence number the GTS link agrees on: 3 (default) or 5")
      ->check(CLI::Validator(
          [](std::string& text) {
            return text == "3" || text == "5"
                       ? std::string()
                       : "a channel sequence number has 3 or 5 digits, not '" + text + "'";
          },
          "3|5", "digits"));
  c->add_option("--bulletin-drops", options_.bulletinDrops,
                "Drops of one area one bulletin carries at most (default 100)")
      ->check(inRange(1, 10000, "a number of drops"));
  c->add_option("--settle", options_.settleSeconds,
                "Seconds a file not renamed in must stay unchanged before it is taken (default 5)")
      ->check(CLI::Validator(
          [](std::string& text) {
            char* end = nullptr;
            const double seconds = std::strtod(text.c_str(), &end);
            return !text.empty() && *end == '\0' && seconds >= 0 && seconds <= 3600
                       ? std::string()
                       : "seconds from 0 to 3600, not '" + text + "'";
          },
          "SECONDS", "seconds"));
  c->add_flag("--once", options_.once, "Take every complete file present, then stop (for cron)");
  c->add_flag("--batch", options_.batch,
              "Up to 100 bulletins or 60 s to a file (CCCCNNNNNNNN.b) instead of one a file");
  addNowArgument(c, options_.now);
  c->add_option("--log", options_.logFile, "Append the log to this file (default: standard error)");
  c->add_option("--metrics", options_.metricsFile,
                "Write counters for Prometheus (node_exporter's textfile collector) to this file "
                "every minute");
  c->add_option("--log-format", logFormat_, "text (default) or json (a JSON object a line)")
      ->transform(oneOfWords({"text", "json"}, "log format"));
  HoldRules& hold = options_.hold;
  c->add_option("--hold-profile-flag", hold.profileFlag,
                "Hold profiles quality control rates this or worse (default 4; 0: never)")
      ->check(inRange(0, 4, "a flag"));
  c->add_option("--hold-time-flag", hold.timeFlag,
                "Hold drops whose time is flagged this or worse (default 3; 0: never)")
      ->check(inRange(0, 4, "a flag"));
  c->add_option("--hold-position-flag", hold.positionFlag,
                "Hold drops whose position is flagged this or worse (default 3; 0: never)")
      ->check(inRange(0, 4, "a flag"));
  c->add_option("--hold-older-than", hold.maxAgeDays,
                "Hold drops older than this many days (default 30; 0: never)")
      ->check(inRange(0, 100000, "days"));
  c->add_flag("--send-without-platform", sendWithoutPlatform_,
              "Send drops with neither call sign nor IMO number (held by default)");
  c->add_option("--sender", senders_,
                "A sender's own folder in the inbox and the platforms it may send for: "
                "NAME=CALLSIGN,IMO,... ('*': any); once for each sender. Then a drop from "
                "another sender, or put in the inbox itself, is held")
      ->check(CLI::Validator(senderProblem, "NAME=PLATFORM,...", "sender"));

  Wis2Options& wis2 = options_.wis2;
  c->add_option("--wis2-broker", wis2.broker,
                "Publish each drop on WIS2 through this broker: mqtt://USER:PASSWORD@HOST:PORT "
                "or mqtts://...")
      ->group("WIS2");
  c->add_option("--wis2-password-file", wis2PasswordFile_,
                "The broker's password, in the first line of this file (not in the URL)")
      ->group("WIS2");
  c->add_option("--wis2-password", wis2.password,
                "The broker's password (in the config file: a command line is seen by every "
                "user)")
      ->group("WIS2");
  c->add_option("--wis2-centre-id", wis2.centreId,
                "The centre's WIS2 id: lower case, words joined by dashes (au-imos)")
      ->group("WIS2");
  c->add_option("--wis2-data", wis2.dataFolder,
                "Folder for the drops' BUFR files and the discovery record, which the centre's "
                "web server publishes")
      ->group("WIS2");
  c->add_option("--wis2-base-url", wis2.baseUrl, "Where the web server publishes --wis2-data")
      ->group("WIS2");
  c->add_option("--wis2-metadata-id", wis2.metadataId,
                "The dataset's local id in its record id urn:wmo:md:CENTRE-ID:ID (default "
                "xbt-profiles)")
      ->group("WIS2");
  c->add_flag("--wis2-gts-hint", wis2.gtsHint,
              "Name each drop's GTS bulletin (TTAAii, CCCC) in its notification")
      ->group("WIS2");
  c->add_option("--wis2-title", wis2.title, "The dataset's title in its discovery record")
      ->group("WIS2");
  c->add_option("--wis2-description", wis2.description,
                "The dataset's description in its discovery record")
      ->group("WIS2");
  c->add_option("--wis2-contact-name", wis2.contactName, "Who to ask, in the record")
      ->group("WIS2");
  c->add_option("--wis2-contact-email", wis2.contactEmail, "Their e-mail, in the record")
      ->group("WIS2");
  c->add_option("--wis2-contact-organization", wis2.contactOrganization,
                "Their organization, in the record (default: the centre id)")
      ->group("WIS2");

  release_ = c->add_subcommand("release", "Send held inputs after review (the decision is logged)");
  release_->fallthrough();
  release_->add_option("FILE", files_, "Held inputs (held/NAME, or NAME)")->required();
  release_->add_option("--operator", operator_, "Who reviewed them (default: the user)");
  status_ = c->add_subcommand("status", "Today's counts and what is held, and why");
  status_->fallthrough();
  status_->add_option("--format", statusFormat_, "text (default) or json")
      ->transform(oneOfWords({"text", "json"}, "status format"));
  check_ = c->add_subcommand(
      "check",
      "For an alarm (Nagios, Icinga): one line, exit 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN");
  check_->fallthrough();
  check_
      ->add_option("--outbox-minutes", limits_.outboxMinutes,
                   "Critical when a bulletin file waits in the outbox this long (default 10; 0: "
                   "never)")
      ->check(inRange(0, 100000, "minutes"));
  check_
      ->add_option("--held-hours", limits_.heldHours,
                   "Warning when a held input waits this long (default 24; 0: never)")
      ->check(inRange(0, 100000, "hours"));
  check_
      ->add_option("--silent-hours", limits_.silentHours,
                   "Warning when nothing was received for this long (default 0: never)")
      ->check(inRange(0, 100000, "hours"));
  report_ = c->add_subcommand("report", "A day's summary per platform and SOOP line");
  report_->fallthrough();
  report_->add_option("--day", day_, "The day, YYYY-MM-DD (UTC; default today)")
      ->check(
          CLI::Validator([](std::string& text) { return dayProblem(text); }, "YYYY-MM-DD", "day"));
}

std::string RelayCommand::usageProblem(bool running) const {
  std::vector<std::string> missing;
  if (running && options_.inbox.empty()) missing.emplace_back("--inbox");
  if (options_.outbox.empty()) missing.emplace_back("--outbox");
  if (options_.archive.empty()) missing.emplace_back("--archive");
  if (options_.state.empty()) missing.emplace_back("--state");
  if (options_.cccc.empty()) missing.emplace_back("--cccc");
  if (command_->count("--centre") == 0) missing.emplace_back("--centre");
  if (!missing.empty()) {
    std::string text = "relay needs";
    for (const std::string& name : missing) text += " " + name;
    return text + " (on the command line or in --config; xbt relay --help says more)";
  }
  if (!options_.wis2.broker.empty() &&
      (options_.wis2.centreId.empty() || options_.wis2.dataFolder.empty() ||
       options_.wis2.baseUrl.empty())) {
    return "--wis2-broker needs --wis2-centre-id, --wis2-data and --wis2-base-url";
  }
  if (options_.iiLast < options_.iiFirst) {
    return "--ii-last " + std::to_string(options_.iiLast) + " comes before --ii " +
           std::to_string(options_.iiFirst);
  }
  return "";
}

// Sets each option the file `config_` gives that the command line did not.
std::string RelayCommand::applyConfig() {
  std::vector<CLI::ConfigItem> items;
  try {
    items = CLI::ConfigTOML().from_file(config_);
  } catch (const CLI::Error& error) {
    return config_ + ": " + error.what();
  }
  std::vector<std::string> names;
  for (const CLI::Option* option : command_->get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back(name);
  }
  // The example's placeholders: a relay that sent under them would speak
  // for a centre that is not this one.
  std::string unset;
  for (const CLI::ConfigItem& item : items) {
    if (item.inputs.size() == 1 && item.inputs.front() == kPlaceholder &&
        command_->get_option_no_throw("--" + item.name) != nullptr &&
        command_->get_option_no_throw("--" + item.name)->count() == 0) {
      unset += (unset.empty() ? "" : " and ") + item.name;
    }
  }
  if (!unset.empty()) return "set " + unset + " in " + config_;
  for (const CLI::ConfigItem& item : items) {
    if (item.name == "++" || item.name == "--") continue;  // section marks
    CLI::Option* option = command_->get_option_no_throw("--" + item.name);
    if (option == nullptr || item.name == "config") {
      return config_ + ": '" + item.name + "' is not an option of xbt relay" +
             didYouMean(item.name, names);
    }
    if (option->count() > 0) continue;
    try {
      option->add_result(item.inputs);
      option->run_callback();
    } catch (const CLI::Error& error) {
      return config_ + ": " + item.name + ": " + error.what();
    }
  }
  return "";
}

int RelayCommand::run(std::FILE* out, std::FILE* err) {
  if (!config_.empty()) {
    if (const std::string problem = applyConfig(); !problem.empty()) {
      std::fprintf(err, "xbt: %s\n", problem.c_str());
      return 2;
    }
  }
  options_.logFormat = logFormat_ == "json" ? LogFormat::kJson : LogFormat::kText;
  if (!wis2PasswordFile_.empty()) {
    std::ifstream file(wis2PasswordFile_);
    if (!file || !std::getline(file, options_.wis2.password)) {
      std::fprintf(err, "xbt: --wis2-password-file: cannot read %s\n", wis2PasswordFile_.c_str());
      return 2;
    }
    if (!options_.wis2.password.empty() && options_.wis2.password.back() == '\r') {
      options_.wis2.password.pop_back();
    }
  }
  options_.hold.needPlatform = !sendWithoutPlatform_;
  for (const std::string& sender : senders_) {
    std::string name;
    std::vector<std::string> platforms;
    splitSender(sender, name, platforms);
    std::vector<std::string>& named = options_.hold.senders[name];
    named.insert(named.end(), platforms.begin(), platforms.end());
  }
  if (options_.iiLast < options_.iiFirst && command_->count("--ii-last") == 0) {
    options_.iiLast = options_.iiFirst;  // an ii above 19 alone
  }
  if (check_->parsed()) return check(out);
  if (status_->parsed() || report_->parsed()) return summary(out, err, report_->parsed());
  if (const std::string problem = usageProblem(!release_->parsed()); !problem.empty()) {
    std::fprintf(err, "xbt: %s\n", problem.c_str());
    return 2;
  }
  return release_->parsed() ? release(out, err) : runRelay(err);
}

int RelayCommand::runRelay(std::FILE* err) {
  RelayLog log(options_.logFile, options_.logFormat);
  std::string error;
  if (!log.open(error)) {
    std::fprintf(err, "xbt relay: %s\n", error.c_str());
    return 1;
  }
  Relay relay(options_, log);
  if (!relay.start(error)) {
    std::fprintf(err, "xbt relay: %s\n", error.c_str());
    return 1;
  }
  return relay.run();
}

int RelayCommand::release(std::FILE* out, std::FILE* err) {
  const std::string who = operator_.empty() ? currentUser() : operator_;
  RelayLog log(options_.logFile, options_.logFormat);
  std::string error;
  if (!log.open(error)) {
    std::fprintf(err, "xbt relay: %s\n", error.c_str());
    return 1;
  }
  std::vector<std::string> problems;
  int status = 0;
  Relay relay(options_, log);
  try {
    if (relay.start(error, false)) {
      status = relay.release(files_, who, problems);
    } else if (relay.stateBusy()) {
      status = queueRelease(options_.state, files_, who, problems);
      if (problems.size() < files_.size()) {
        std::fprintf(out, "xbt relay: the running relay sends what was released\n");
      }
    } else {
      std::fprintf(err, "xbt relay: %s\n", error.c_str());
      return 1;
    }
  } catch (const std::runtime_error& failure) {
    std::fprintf(err, "xbt relay: %s\n", failure.what());
    return 1;
  }
  for (const std::string& problem : problems) std::fprintf(err, "xbt relay: %s\n", problem.c_str());
  return status;
}

// An alarm's check: what it finds, in one line; 3 (UNKNOWN) when the
// ledger cannot be read.
int RelayCommand::check(std::FILE* out) {
  std::string line;
  int status = 3;
  if (options_.state.empty()) {
    line = "XBT RELAY UNKNOWN - relay check needs --state (or --config)";
  } else {
    try {
      std::unique_ptr<Ledger> ledger = openLedger(options_.state);
      status = healthCheck(relayHealth(*ledger, options_, timeText(systemTime()).substr(0, 10)),
                           limits_, nowMs(), line);
    } catch (const std::runtime_error& failure) {
      line = std::string("XBT RELAY UNKNOWN - ") + failure.what();
    }
  }
  std::fprintf(out, "%s\n", line.c_str());
  return status;
}

int RelayCommand::summary(std::FILE* out, std::FILE* err, bool report) {
  if (options_.state.empty()) {
    std::fprintf(err, "xbt: relay %s needs --state\n", report ? "report" : "status");
    return 2;
  }
  try {
    std::unique_ptr<Ledger> ledger = openLedger(options_.state);
    // Days of receipt, which the system clock stamps (not --now's).
    const std::string day = !day_.empty() ? day_ : timeText(systemTime()).substr(0, 10);
    std::string text;
    if (report) {
      text = relayReport(*ledger, day);
    } else if (statusFormat_ == "json") {
      text = healthJson(relayHealth(*ledger, options_, day), nowMs());
    } else {
      text = relayStatus(*ledger, day);
    }
    std::fputs(text.c_str(), out);
  } catch (const std::runtime_error& failure) {
    std::fprintf(err, "xbt relay: %s\n", failure.what());
    return 1;
  }
  return 0;
}

}  // namespace xbtconv
