/*
 * Builds, for each deliverable, the full design parameter name of every QOR row it contains, one
 * per port for per-port rows, and keeps them for the whole process. namesOf lists them in lookup
 * order and also maps each QOR slot to its place in that list. qorName answers single slots from
 * that map, and retrieveQorIds walks the list and stores the id that lookup gives for each name.
 */
#include "catalogue/QorParams.h"

#include <vector>

namespace kelo::applet::catalogue {
namespace {

constexpr std::string_view kCameraTokens[] = {"CameraControl", "CamTrigger", "Cam"};

// Position of the camera digit of a per-port trigger row: the first '0' right
// after one of the camera tokens; npos when there is none.
constexpr size_t cameraDigit(std::string_view name) {
    // Returns the first '0' directly preceded by a camera token. Example: in "X_CamTrigger0_Y" it
    // returns the position of that '0'.
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '0') continue;
        for (std::string_view token : kCameraTokens) {
            if (i >= token.size() && name.substr(i - token.size(), token.size()) == token) return i;
        }
    }
    return std::string_view::npos;
}

constexpr bool perPortTriggerRowsNameCamera0() {
    for (const QorRow& row : kQorRows) {
        if (row.process == QorProcess::trigger && row.count == QorCount::perPort &&
            cameraDigit(row.name) == std::string_view::npos)
            return false;
    }
    return true;
}
// Every per-port trigger row must have a camera digit, or the build fails; fullName relies on this
// for ports other than 0.
static_assert(perPortTriggerRowsNameCamera0());

std::string fullName(Deliverable d, const QorRow& row, int port) {
    // Image rows live in the port's own process, and trigger rows in the process after the image
    // processes.
    const int process = row.process == QorProcess::image ? port : portCount(d);
    std::string name = "Device1_Process" + std::to_string(process) + "_" + row.name;
    if (row.process == QorProcess::trigger && port != 0) {
        // The offset of row.name inside the full name plus the camera digit's position is the
        // digit to rewrite. Example: a row "X_Cam0_Y" for port 1 of a two-port deliverable becomes
        // "Device1_Process2_X_Cam1_Y".
        name[name.size() - std::string_view(row.name).size() + cameraDigit(row.name)] = char('0' + port);
    }
    return name;
}

// Slots left at -1 belong to rows the deliverable does not contain, or to ports it lacks.
struct DesignParameterNames {
    std::vector<QorName> names;                   // lookup order
    std::array<int16_t, kQorSlotCount> bySlot{};  // index into names, -1 for a slot not used
};

const DesignParameterNames& namesOf(Deliverable d) {
    static const std::array<DesignParameterNames, kDeliverableCount> all = [] {
        std::array<DesignParameterNames, kDeliverableCount> result;
        for (Deliverable dv : kAllDeliverables) {
            DesignParameterNames& names = result[size_t(dv)];
            names.bySlot.fill(-1);
            for (size_t row = 0; row < std::size(kQorRows); ++row) {
                if (!kQorRows[row].in.contains(dv)) continue;
                const int ports = kQorRows[row].count == QorCount::perPort ? portCount(dv) : 1;
                for (int port = 0; port < ports; ++port) {
                    // A row's index in kQorRows is its Qor value.
                    const int slot = qorSlot(Qor(row), port);
                    // The index is taken before push_back, so it is the position of the entry
                    // about to be added.
                    names.bySlot[size_t(slot)] = int16_t(names.names.size());
                    names.names.push_back({slot, fullName(dv, kQorRows[row], port)});
                }
            }
        }
        return result;
    }();
    return all[size_t(d)];
}

}  // namespace

std::span<const QorName> qorNames(Deliverable d) { return namesOf(d).names; }

// An unknown q, a bad port or a slot the deliverable does not use all give an empty view. Any
// other view points into strings kept for the process.
std::string_view qorName(Deliverable d, Qor q, int port) {
    if (size_t(q) >= std::size(kQorRows) || port < 0 || port >= portCount(d)) return {};
    const DesignParameterNames& names = namesOf(d);
    const int16_t index = names.bySlot[size_t(qorSlot(q, port))];
    return index < 0 ? std::string_view() : std::string_view(names.names[size_t(index)].name);
}

void retrieveQorIds(Deliverable d, const QorIdLookup& lookup, WarningSink& warnings, QorIds& ids) {
    for (const QorName& name : qorNames(d)) {
        const int32_t id = lookup(name.name.c_str());
        // The id is stored even when it is not a known QOR id. Slots the deliverable does not use
        // are left as they were.
        ids[size_t(name.slot)] = id;
        if (!isKnownQorId(id) && warnings.enabled())
            warnings.warn("cannot retrieve QOR id for QOR parameter: '" + name.name + "'");
    }
}

}  // namespace kelo::applet::catalogue
