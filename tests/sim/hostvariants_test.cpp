// Each host library variant lacks exactly its entry points and nothing else.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

// Every host entry point an applet binds.
const char* const kEntryPoints[] = {
    "Fg_getAppletId",
    "Fg_setParameter",
    "Fg_setParameterWithType",
    "Fg_getParameter",
    "Fg_getParameterWithType",
    "Fg_freeParameterStringWithType",
    "Fg_saveConfig",
    "Fg_loadConfig",
    "Fg_Acquire",
    "Fg_stopAcquire",
    "Fg_getLastPicNumberBlockingEx",
    "Fg_getLastPicNumberEx",
    "Fg_FreeGrabber",
    "Fg_getLastErrorNumber",
    "Fg_getStatusEx",
    "Fg_AcquireEx",
    "Fg_stopAcquireEx",
    "Fg_getParameterInfo",
    "Fg_AllocShading",
    "Fg_FreeShading",
    "Shad_SetSubValueLine",
    "Shad_SetMultValueLine",
    "Shad_SetFixedPatternNoiseLine",
    "Shad_GetMaxLine",
    "Shad_GetAccess",
    "Shad_FreeAccess",
    "Shad_WriteActLine",
    "Fg_getParameterIdByName",
    "Fg_InitHandleSlaveAware",
    "Fg_InitHandle",
};

struct Variant {
    const char* folder;  // below the build folder
    std::set<std::string> missing;
};

// The "lib" entry, with an empty set, is the full library: every entry point must resolve there.
const Variant kVariants[] = {
    {"lib", {}},
    {"hostvariants/no_slaveaware", {"Fg_InitHandleSlaveAware"}},
    {"hostvariants/no_init", {"Fg_InitHandleSlaveAware", "Fg_InitHandle"}},
    {"hostvariants/no_lasterror", {"Fg_getLastErrorNumber"}},
    {"hostvariants/no_acquireex", {"Fg_AcquireEx"}},
    {"hostvariants/no_freegrabber", {"Fg_FreeGrabber"}},
    {"hostvariants/no_parameterinfo", {"Fg_getParameterInfo"}},
    {"hostvariants/no_saveconfig", {"Fg_saveConfig"}},
};

TEST(HostVariants, EachLacksExactlyItsEntryPoints) {
    // Without KELO_BUILD_DIR the ASSERT ends the test before any library is opened.
    const char* build = std::getenv("KELO_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    for (const Variant& v : kVariants) {
        const std::string path = std::string(build) + "/" + v.folder + "/libhostlib5.so";
        // RTLD_NOW resolves every undefined symbol at load, so a variant that still needs a
        // removed symbol fails here. RTLD_LOCAL keeps one variant's symbols from resolving those
        // of the next one loaded.
        void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        // Compares two booleans, so a name in missing must give null and any other name an
        // address; in no_init, for example, both init entries are null and Fg_Acquire resolves.
        for (const char* entry : kEntryPoints)
            EXPECT_EQ(dlsym(lib, entry) == nullptr, v.missing.count(entry) == 1) << v.folder << " " << entry;
        // The reset hook must survive in every variant, whatever entry points it drops.
        EXPECT_NE(dlsym(lib, "_ZN4kelo3sim4host5resetEv"), nullptr) << v.folder;  // kelo::sim::host::reset()
        dlclose(lib);
    }
}

}  // namespace
