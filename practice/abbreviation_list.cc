/*
 * Keeps the table in static storage and hands out a view of it, so a caller copies nothing and may
 * keep the span for the whole run.
 */
#include "practice/abbreviation_list.h"



namespace cwsuite::practice {

namespace {
// Each entry needs its comma: two literals side by side would silently join into one. "KN" and
// "<KN>" are separate entries.
constexpr std::string_view kAbbreviations[] = {
    // The contact's frame.
    "CQ", "DE", "K", "KN", "BK", "R", "TU", "TNX", "TKS", "PSE", "AGN", "RPT",
    "HR", "UR", "ES", "FER", "ABT", "HW", "NR", "SRI", "OK", "CFM", "WKD",
    // Greetings and farewells.
    "GM", "GA", "GE", "GN", "CUL", "CU", "BCNU", "HPE", "73", "88", "55", "GL",
    "GUD", "VY", "FB", "OM", "YL", "XYL", "DR", "OP", "PWR", "ANT", "RIG",
    "WX", "TEMP", "SIG", "RST", "5NN", "NAME", "QTH", "INFO", "MNI", "TEST",
    "DX", "CONDX", "BURO", "LID",
    // Q codes.
    "QRL", "QRM", "QRN", "QRO", "QRP", "QRQ", "QRS", "QRT", "QRU", "QRV",
    "QRX", "QRZ", "QSB", "QSL", "QSO", "QSY", "QRG", "QRK", "QSK",
    "QTC", "QTR", "QSP", "QRA",
    // Prosigns.
    "<AR>", "<KN>", "<SK>", "<BT>", "<BK>", "<AS>", "<KA>", "<VE>", "<HH>",
    "<SOS>", "<CL>", "<AA>",
};
}  // namespace

std::span<const std::string_view> cwAbbreviations() { return kAbbreviations; }

}  // namespace cwsuite::practice
