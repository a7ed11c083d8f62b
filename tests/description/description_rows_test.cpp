// The row builder on its own: one record per described catalogue name, each
// entered in the per-port map under its id as it is created.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "catalogue/SdkCatalogue.h"
#include "description/DescriptionRows.h"
#include "description/Fg_ParameterInfo.h"
#include "profile/DeliverableProfile.h"

namespace catalogue = kelo::applet::catalogue;
using kelo::applet::description::describePort;

namespace {

// Follows the next chain of one level and recurses into each group's children, also following each
// child's next chain. Only non-group records reach visit.
void forEachParameter(const RegisterInfo* record, const std::function<void(const RegisterInfo*)>& visit) {
    for (; record != nullptr; record = record->next) {
        if (record->type != RI_GROUP) {
            visit(record);
            continue;
        }
        for (int32_t i = 0; i < record->value.group.childCount; ++i)
            forEachParameter(record->value.group.children[i], visit);
    }
}

// For each profile, the expected id set is the catalogue rows that have a description record. Each
// port must describe each of them once, find it in its PortRecordIndex under its id, and name it
// as the catalogue names that id.
TEST(DescriptionRows, EveryCatalogueNameOncePerPortInTheMap) {
    for (const auto& profile : kelo::applet::kProfiles) {
        std::set<int> described;
        for (const catalogue::SdkRow* row : catalogue::sdkCatalogue(profile.deliverable).rows())
            if (catalogue::hasDescriptionRecord(row->param)) described.insert(row->id());

        // One Fg_ParameterInfo sized for the profile's ports, filled port by port and reused for
        // the port past the end.
        Fg_ParameterInfo info(profile.portCount);
        for (int port = 0; port < profile.portCount; ++port) {
            SCOPED_TRACE(std::string(profile.name) + " port " + std::to_string(port));
            PortRecordIndex records;
            describePort(info, profile, port, records);
            std::set<int> ids;
            forEachParameter(info.getRegisterInfo(port), [&](const RegisterInfo* r) {
                EXPECT_TRUE(ids.insert(r->id).second) << r->name;
                EXPECT_EQ(records.find(r->id), r) << r->name;
                EXPECT_STREQ(catalogue::sdkCatalogue(profile.deliverable).findId(r->id)->name(), r->name);
            });
            EXPECT_EQ(ids, described);
            // describedIds depends only on the deliverable, so it must give the same set at every
            // port.
            const auto slots = kelo::applet::description::describedIds(profile.deliverable);
            EXPECT_EQ(std::set<int>(slots.begin(), slots.end()), described);
        }
        // A port the deliverable lacks gets nothing.
        PortRecordIndex none;
        // portCount is one past the last port, so nothing may be indexed or linked for it.
        describePort(info, profile, profile.portCount, none);
        for (int id : described)
            EXPECT_EQ(nullptr, none.find(id));
        EXPECT_EQ(nullptr, info.getRegisterInfo(profile.portCount));
    }
}

}  // namespace
