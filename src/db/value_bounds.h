#pragma once

// The largest (and smallest) values the database keeps in an entry, a material row, an
// operation and a norm; its check constraints refuse anything beyond them, whoever
// writes. The windows refuse such values first, with their own messages. At these
// bounds a year of the largest department still sums without overflow in every report
// and export.
namespace db {

inline constexpr double kMaxPieces = 1000000;     // pieces of an entry; consumption of a material row
inline constexpr int kMaxDefects = 32767;         // defects of an entry (a small integer column)
inline constexpr double kMinConsumption = 0.0001; // the material window's precision
inline constexpr double kMaxPrice = 1000000;      // an entry's, an operation's, a norm's price
inline constexpr int kMaxBonus = 1000;            // a norm's bonus, percent
inline constexpr int kMaxQuota = 1000000;         // a norm's production quota

} // namespace db
