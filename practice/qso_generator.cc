/*
 * Writes one whole contact as a single string: two stations are drawn, then the overs follow in a
 * fixed sequence while wording, reports and some orders are left to chance. calls_ draws the
 * callsigns and engine_ everything else, both started from the constructor's seed. The two
 * generators are the only state kept between items, so an added draw shifts what later draws give.
 */
#include "practice/qso_generator.h"

#include <algorithm>
#include <map>

namespace cwsuite::practice {

namespace {

const std::vector<std::string> kNames = {
    "JOHN", "BOB",  "BILL", "JIM",  "MIKE", "TOM",   "DAVE", "JOE",  "PAUL",
    "DON",  "RON",  "KEN",  "AL",   "ED",   "FRED",  "HANS", "PETER", "KLAUS",
    "UWE",  "JENS", "YURI", "IVAN", "OLEG", "ALEX",  "TARO", "KEN",  "HIRO",
    "GINO", "LUCA", "JOSE", "LUIS", "PACO", "JEAN",  "LUC",  "JAN",  "PIET",
    "ERIK", "OLE",  "LARS", "KARL", "ANNA", "MARY",  "SUE",  "EVA",  "ZDENEK",
    "TONY", "STAN", "ANDY", "WALT", "JACK", "MARC",  "RICK", "GARY", "DIMA",
};

// Where the calls of a country are heard from; a country not listed gives
// its capital's name through kElsewhere.
const std::map<std::string, std::vector<std::string>, std::less<>> kTowns = {
    {"United States", {"BOSTON", "DENVER", "DALLAS", "OHIO", "SEATTLE", "MIAMI", "TEXAS", "CHICAGO"}},
    {"Germany", {"MUNICH", "BERLIN", "HAMBURG", "KOELN", "DRESDEN", "BONN"}},
    {"Russia", {"MOSCOW", "KAZAN", "SAMARA", "TULA"}},
    {"Japan", {"TOKYO", "OSAKA", "KOBE", "NAGOYA"}},
    {"Italy", {"ROMA", "MILANO", "TORINO", "NAPOLI"}},
    {"Spain", {"MADRID", "SEVILLA", "VALENCIA", "BILBAO"}},
    {"England", {"LONDON", "LEEDS", "BRISTOL", "YORK"}},
    {"Poland", {"WARSAW", "KRAKOW", "GDANSK", "LODZ"}},
    {"France", {"PARIS", "LYON", "NANTES", "LILLE"}},
    {"Ukraine", {"KYIV", "LVIV", "ODESA", "DNIPRO"}},
    {"Czech Republic", {"PRAHA", "BRNO", "PLZEN"}},
    {"Canada", {"TORONTO", "OTTAWA", "QUEBEC", "CALGARY"}},
    {"Netherlands", {"UTRECHT", "DELFT", "LEIDEN"}},
    {"Brazil", {"RIO", "RECIFE", "CURITIBA"}},
    {"Belgium", {"GENT", "LIEGE", "BRUGGE"}},
};
// Used for any country whose name is not a key of kTowns. The keys must match the spelling of the
// callsign generator's country names, or the country silently falls back to these.
const std::vector<std::string> kElsewhere = {"NR CITY", "NR TOWN", "COUNTRY"};

const std::vector<std::string> kRigs = {
    "IC7300", "IC7610", "IC705", "FT991", "FTDX10", "FT817", "FT891",
    "K3",     "K4",     "KX3",   "KX2",   "TS590",  "TS890", "HOMEBREW"};
const std::vector<std::string> kAntennas = {
    "DIPOLE", "YAGI", "3 EL YAGI", "VERTICAL", "EFHW", "G5RV", "LOOP",
    "WINDOM", "INV V", "LONG WIRE", "HEX BEAM", "GP"};
// Entries are drawn evenly, so a repeated one comes up more often: 100W fills two of eight places,
// a quarter of the draws.
const std::vector<std::string> kPowers = {"100W", "100W", "50W", "5W",
                                          "10W",  "400W", "1KW", "20W"};
const std::vector<std::string> kWeather = {
    "SUNNY", "CLOUDY", "RAIN", "SNOW", "FOGGY", "WINDY", "CLEAR", "OVERCAST",
    "HOT",   "COLD",   "FINE"};
const std::vector<std::string> kGreetings = {"GM", "GA", "GE", "GD"};
// 5NN is 599 with N sent as the short form of 9.
const std::vector<std::string> kReports = {"599", "589", "579", "569",
                                           "559", "449", "5NN", "339"};

}  // namespace

// The exclusive or with a constant other than zero gives calls_ a seed that differs from
// engine_'s, whatever the seed is.
QsoGenerator::QsoGenerator(std::uint32_t seed)
    : engine_(seed), calls_(seed ^ 0x9E3779B9u) {}

// Both bounds of the distribution are included, hence size() - 1. The list must not be empty, as
// that would wrap round to a huge index. The reference returned points into the list.
const std::string& QsoGenerator::any(const std::vector<std::string>& list) {
  return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(
      engine_)];
}

// True in about p of the calls: 0.6 holds for draws below 0.6 on a scale from 0 to 1.
bool QsoGenerator::chance(double p) {
  return std::uniform_real_distribution<double>(0, 1)(engine_) < p;
}

QsoGenerator::Station QsoGenerator::station() {
  Station s;
  s.call = calls_.next();
  // lastCountry() belongs to the call just drawn, so next() has to come first for the town to suit
  // the callsign.
  const auto towns = kTowns.find(calls_.lastCountry().name);
  s.qth = any(towns != kTowns.end() ? towns->second : kElsewhere);
  s.name = any(kNames);
  s.rig = any(kRigs);
  s.antenna = any(kAntennas);
  s.power = any(kPowers);
  return s;
}

std::string QsoGenerator::report() {
  const std::string& r = any(kReports);
  // The report is often sent twice.
  return chance(0.6) ? r + " " + r : r;
}

// Each part brings its own separator in front, so the result joins straight on to the text before
// it, as in " <BT> ANT YAGI <BT> RIG K3 PWR 5W <BT> WX RAIN".
std::string QsoGenerator::details(const Station& s) {
  std::vector<std::string> parts;
  parts.push_back(chance(0.5) ? "RIG " + s.rig + " PWR " + s.power
                              : "RIG HR " + s.rig + " ES " + s.power);
  parts.push_back(chance(0.5) ? "ANT " + s.antenna : "ANT IS " + s.antenna);
  std::string wx = "WX " + any(kWeather);
  if (chance(0.6)) {
    // No minus sign: the compact edition has none of its own.
    const int temp = std::uniform_int_distribution<int>(0, 32)(engine_);
    wx += " TEMP " + std::to_string(temp) + "C";
  }
  parts.push_back(wx);
  // Shuffled only once all parts are built, so the order is independent of the wording.
  std::shuffle(parts.begin(), parts.end(), engine_);
  std::string out;
  for (const std::string& p : parts) out += " <BT> " + p;
  return out;
}

std::string QsoGenerator::nextItem() {
  const Station a = station();  // calls CQ
  const Station b = station();  // answers
  std::string q;
  // The call: CQ, and the answer with both calls.
  q += "CQ CQ CQ DE " + a.call + " " + a.call + " K ";
  // From here on the call addressed stands before DE and the sender's after it.
  q += a.call + " DE " + b.call + " " + b.call + " K ";
  // The first over: report, name, QTH.
  q += b.call + " DE " + a.call + " " + any(kGreetings) +
       (chance(0.5) ? " OM" : "") + " TNX FER CALL <BT> UR RST " + report() +
       " <BT> ";
  // Both phrases are built first because the next step only chooses their order. Name first, in
  // about seven of ten, gives "NAME TOM TOM <BT> QTH YORK"; the name is sent twice either way.
  const std::string name = (chance(0.5) ? "NAME " : "OP ") + a.name;
  const std::string qth = (chance(0.5) ? "QTH " : "QTH IS ") + a.qth;
  q += chance(0.7) ? name + " " + a.name + " <BT> " + qth
                   : qth + " <BT> " + name + " " + a.name;
  q += " <BT> HW? <AR> " + b.call + " DE " + a.call + " <KN> ";
  // The answer: the same and the station's details.
  q += a.call + " DE " + b.call + " R R " + any(kGreetings) + " " + a.name +
       " TNX FER RPRT <BT> UR RST " + report() + " <BT> NAME " + b.name +
       " <BT> QTH " + b.qth + details(b) + " <BT> HW? <AR> " + a.call +
       " DE " + b.call + " <KN> ";
  // The farewells, 73 last.
  q += b.call + " DE " + a.call + " R FB " + b.name + details(a) +
       " <BT> TNX FER QSO" + (chance(0.5) ? " ES HPE CUAGN" : "") + " <BT> 73 " +
       b.call + " DE " + a.call + " <SK> ";
  // The answering station has the last word, closing with the customary two dits, sent as E E.
  q += "TU " + a.name + " 73 " + (chance(0.5) ? "GL " : "") + "<SK> " +
       a.call + " DE " + b.call + " E E";
  return q;
}

}  // namespace cwsuite::practice
