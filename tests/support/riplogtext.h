// Rip logs written by the tests: EAC logs laid out as the real ones of the test data.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace testsupport {

// An EAC 1.x log of a disc whose tracks have these lengths in CD sectors (its table of contents,
// the first track from sector 0): a track rip's with crcs as the tracks' Copy CRCs, or with range
// a range rip's whose CRC is range. Lines end in LF; title is the "artist / album" line.
QString EacLogText(const QString &title, const std::vector<std::uint32_t> &sectors,
                   const std::vector<std::uint32_t> &crcs, std::optional<std::uint32_t> range);

} // namespace testsupport
