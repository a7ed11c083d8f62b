// The services a parameter family sees, faked for one deliverable: real
// per-port caches with their start values, and every design and host write
// kept in order as text ("<design name>@<port> = <value>", "<SDK name>@<port>
// = <value>"). A write to a name in `failures` answers its code instead and
// is not kept. What a family under test must not reach fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cache/ParameterCache.h"
#include "catalogue/QorParams.h"
#include "catalogue/SdkCatalogue.h"
#include "family/Family.h"
#include "profile/DeliverableProfile.h"
#include "wrapper/ErrorCodes.h"

namespace kelo::test {

class FakeServices final : public applet::family::Services {
public:
    using Qor = applet::catalogue::Qor;
    using SdkParam = applet::catalogue::SdkParam;

    // Members are initialised in declaration order. Here `deliverableProfile` comes before
    // `caches` and `boardValues`, so it is already bound when both read its deliverable.
    // Reordering the fields would build them from an unbound reference.
    explicit FakeServices(std::string_view deliverable)
        : deliverableProfile(*applet::findProfile(deliverable)),
          caches(deliverableProfile.deliverable),
          boardValues(deliverableProfile.deliverable) {}

    // One entry per accepted write, in call order, formatted by `write`. A refused or
    // injected-failure write adds nothing, so an empty vector means nothing reached the design or
    // host.
    std::vector<std::string> writes;
    // Keyed by the names `nameOf` and `nameOfId` produce. A write to a listed name returns the
    // mapped code and is not recorded. The transparent comparator lets lookups use a view or
    // literal without building a string.
    std::map<std::string, int, std::less<>> failures;

    // Indexes the catalogue's Qor rows by the enum's integer value, so the enum order and the row
    // order must agree.
    static std::string nameOf(Qor q) { return applet::catalogue::kQorRows[size_t(q)].name; }
    // Searches every SDK parameter for a matching id, one by one. An id with no match still gets a
    // name ("id " and the number), so its write is recorded and can be listed in `failures` under
    // that text.
    static std::string nameOfId(int id) {
        for (int p = 0; p < applet::catalogue::kSdkParamCount; ++p)
            if (applet::catalogue::sdkId(SdkParam(p)) == id) return applet::catalogue::sdkName(SdkParam(p));
        return "id " + std::to_string(id);
    }

    // The write is attempted first, so an injected code is what gets thrown. It is thrown as a
    // plain int, which is what a test catching `int` receives; without `throwOnError` the code is
    // only returned.
    int setQorParam(Qor q, int port, const void* value, FgParamTypes type, bool throwOnError) override {
        const int result = write(nameOf(q), port, value, type);
        if (result != 0 && throwOnError) throw result;
        return result;
    }
    // Host writes never throw: a failure code comes back only as the return value.
    int setHostParameter(int id, const void* value, int port, FgParamTypes type) override {
        return write(nameOfId(id), port, value, type);
    }
    applet::cache::PortCache& cache(int port) override { return caches[port]; }
    applet::family::BoardValues& board() override { return boardValues; }
    const applet::DeliverableProfile& profile() const override { return deliverableProfile; }
    // No description records: a family's access words and published limits
    // are left to the end-to-end tests.
    RegisterInfo* parameterRecord(int, SdkParam) const override { return nullptr; }
    // Families under test get no logger, so any logging they do must accept nullptr.
    kelo::tools::logging::Logger* logger() override { return nullptr; }

    // Reads are not faked: each marks the test failed and hands the family `kErrNotImplemented`
    // instead of a value.
    int getQorParam(Qor q, int, void*, FgParamTypes, bool) override { return unexpected("read of " + nameOf(q)); }
    int getHostParameter(int id, void*, int, FgParamTypes) override { return unexpected("read of " + nameOfId(id)); }
    int designParameterId(const char* name) override { return unexpected(std::string("id of ") + name); }
    RegisterInfo* designParameterRecord(int) override {
        unexpected("design record");
        return nullptr;
    }
    bool readDesignText(const std::string& name, int, char*, size_t) override {
        unexpected("design text " + name);
        return false;
    }
    int saveHostConfiguration(const char*) override { return unexpected("host save"); }
    // Throws rather than calling `unexpected`, because there is no `Family` object to return.
    applet::family::Family& family(applet::family::FamilyKey) override {
        throw std::logic_error("a family under test reached another family");
    }
    void imageGeometryChanged(int) override { unexpected("geometry hooks"); }
    void applySetter(int, SdkParam param, const void*, applet::catalogue::WriteType) override {
        unexpected(std::string("setter of ") + applet::catalogue::sdkName(param));
    }

private:
    // A null value is refused before `failures` is consulted, so it answers `kErrInvalidParameter`
    // even for a listed name. Example: "FG_TIMEOUT" on port 1 with int32 5000 is recorded as
    // "FG_TIMEOUT@1 = 5000" and answers 0.
    int write(const std::string& name, int port, const void* value, FgParamTypes type) {
        if (value == nullptr) return errors::kErrInvalidParameter;
        if (auto failure = failures.find(name); failure != failures.end()) return failure->second;
        writes.push_back(name + "@" + std::to_string(port) + " = " + text(value, type));
        return 0;
    }
    // Each value is read as its declared type. A double goes through `std::to_string`, so 1.5 is
    // recorded as "1.500000"; an unlisted type records only its number after "type ".
    static std::string text(const void* value, FgParamTypes type) {
        switch (type) {
        case FG_PARAM_TYPE_INT32_T: return std::to_string(as<int32_t>(value));
        case FG_PARAM_TYPE_UINT32_T: return std::to_string(as<uint32_t>(value));
        case FG_PARAM_TYPE_UINT64_T: return std::to_string(as<uint64_t>(value));
        case FG_PARAM_TYPE_DOUBLE: return std::to_string(as<double>(value));
        default: return "type " + std::to_string(int(type));
        }
    }
    // Copies `sizeof(T)` bytes into a local, so an unaligned pointer reads correctly. The caller's
    // buffer must hold at least that many bytes.
    template <class T>
    static T as(const void* value) {
        T v;
        std::memcpy(&v, value, sizeof v);
        return v;
    }
    // `ADD_FAILURE` fails the test but lets it continue, so the family sees the error code and its
    // later behaviour can still be checked.
    static int unexpected(const std::string& what) {
        ADD_FAILURE() << "unexpected service call: " << what;
        return errors::kErrNotImplemented;
    }

    const applet::DeliverableProfile& deliverableProfile;
    applet::cache::SdkParamCache caches;
    applet::family::BoardValues boardValues;
};

}  // namespace kelo::test
