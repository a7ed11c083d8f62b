// The applet class: one for all ten deliverables, configured by the
// deliverable's profile. One instance per opened board.
//
// Its members are defined in three files: FgQorWrapperImpl.cpp (construction,
// the start-up steps, the name and info queries, the services the families
// reach), dispatch/TypedDispatch.cpp (the typed entries and their dispatch)
// and config/ConfigSections.cpp (configuration save and load). What is not
// the object's own lives in classes it owns: the name lookups
// (names/NameLookup.h), the design access (design/DesignPort.h), the cache,
// the families.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cache/ParameterCache.h"
#include "design/DesignPort.h"
#include "dispatch/Bindings.h"
#include "dispatch/Families.h"
#include "family/Family.h"
#include "names/NameLookup.h"
#include "platform/CriticalSection.h"
#include "platform/PropertiesFile.h"
#include "profile/DeliverableProfile.h"
#include "wrapper/ErrorCodes.h"
#include "wrapper/FgQorWrapper.h"

namespace kelo::applet {

// Ids above these address design parameters (through the host) and design
// registers (while direct register access is on), less the base.
inline constexpr int kDesignParameterIdBase = 2000000;
inline constexpr int kRegisterIdBase = 1000000;

class FgQorWrapperImpl : public FgQorWrapper, public family::Services {
public:
    explicit FgQorWrapperImpl(const DeliverableProfile& profile);
    ~FgQorWrapperImpl() override;

    kelo::tools::logging::Logger* getDefaultLogger() override;
    bool loadConfig(Fg_ConfigFileParser& parser) override;
    void saveConfig(Fg_ConfigFileParser& parser) override;
    int processChannelToDma(int channel, int dma) override;
    int mapDmaToFormat(int dma) override;
    int setDmaAlignment(int dma, int alignment) override;
    int getDmaAlignment(int dma) override;
    void createUserParameters() override;
    int Fg_setParameterWithType(int id, const void* value, unsigned int dmaIndex, FgParamTypes type) override;
    int Fg_getParameterWithType(int id, void* value, unsigned int dmaIndex, FgParamTypes type) override;
    int Fg_freeParameterString(int id, void* value, unsigned int dmaIndex, FgParamTypes type) override;
    int Fg_getParameterIdByName(const char* name) override;
    const char* Fg_getParameterName(int index) override;
    int Fg_getParameterId(int index) override;
    int Fg_getParameterCount() override;
    uint64_t Fg_getEventMask(const char* name) override;
    const char* Fg_getEventName(uint64_t mask) override;
    const char* getManufacturer() override;
    const char* getCameraType() override;
    const char* getCameraVersion() override;
    int getAppletID() override;

    // ---- what the families reach (family/Family.h) ----
    const DeliverableProfile& profile() const override { return deliverable; }
    kelo::tools::logging::Logger* logger() override { return getDefaultLogger(); }
    int setHostParameter(int id, const void* value, int port, FgParamTypes type) override;
    int getHostParameter(int id, void* value, int port, FgParamTypes type) override;
    int designParameterId(const char* name) override;
    RegisterInfo* designParameterRecord(int id) override;
    bool readDesignText(const std::string& name, int dmaIndex, char* out, size_t capacity) override;
    int saveHostConfiguration(const char* file) override { return saveUnwrappedConfig(file); }
    cache::PortCache& cache(int port) override { return sdkParamCache[port]; }
    RegisterInfo* parameterRecord(int port, catalogue::SdkParam param) const override;
    family::BoardValues& board() override { return boardValues; }
    family::Family& family(family::FamilyKey key) override { return families.byKey(key); }
    using Services::family;
    void imageGeometryChanged(int port) override;
    void applySetter(int port, catalogue::SdkParam param, const void* value, catalogue::WriteType write) override;

    bool directRegisterAccess() const { return directRegisterAccessEnabled; }

    // Design process of a DMA port (port n is process n); throws -2070 for
    // an unknown port. Inline: every typed call asks.
    int mapDmaToProcess(int port) const {
        if (port < 0 || port >= deliverable.portCount) throw kelo::errors::kErrInvalidParameter;
        return port;
    }
    // Description text of an SDK parameter name on a DMA port; null for a
    // name without a description (the appended direct-access names) or a
    // port the applet lacks.
    const char* parameterDescription(int port, std::string_view name) const;

    // Start-up catalogue steps, run once each by Std_entry in this order.
    void initInternalMaps();
    void retrieveIds();
    // (createUserParameters, virtual, comes third)
    void executeInitRoutines();
    void setDefaultValues();

    // The description record of an SDK parameter (or direct-access id) on a
    // DMA port, or null; setters rewrite its limits and access word.
    RegisterInfo* parameterRecord(int port, int id) const;

    // The per-process dispatch behind the typed entries; failures are
    // thrown as integer codes.
    void setParameterWithType(int id, const void* value, unsigned int dmaIndex, FgParamTypes type);
    void getParameterWithType(int id, void* value, unsigned int dmaIndex, FgParamTypes type);

    // ---- design parameters (forwarded to design/DesignPort.h), texts the
    // object holds and the typed writes and reads of the per-port names ----
    int setQorParam(catalogue::Qor q, int port, const void* value, FgParamTypes type,
                    bool throwOnError = true) override;
    int getQorParam(catalogue::Qor q, int port, void* value, FgParamTypes type, bool throwOnError = true) override;
    // Texts the object holds, copied into `out` (at most capacity bytes).
    void getDesignFileName(int port, char* out, size_t capacity);
    void getProcessCount(int port, int32_t* out);

    // The typed write of a parameter on a port (static check, then the
    // setter), honouring throwOnError, the typed read and the range update;
    // the per-port names forward to them.
    void setSdkParam(int port, catalogue::SdkParam param, const void* value, FgParamTypes type, bool throwOnError);
    void getSdkParam(int port, catalogue::SdkParam param, void* out, FgParamTypes type);
    // Republishes the limits of a parameter on a port through the range
    // updater its binding names; nothing for one the deliverable lacks,
    // which has no record to update.
    void updateDynamicRange(int port, catalogue::SdkParam param) noexcept;
    // The per-port names (set_sdk_param_<NAME>_P0, get_sdk_param_..._P1,
    // update_dynamic_range_..., set_qor_param_...), generated.
#include "generated/PortNames.inc"

private:
    // Helpers of the typed read (dispatch/TypedDispatch.cpp).
    void answerText(dispatch::GetThunk getter, int port, catalogue::SdkParam param, void* value, FgParamTypes type);
    void answerParameterDescription(int port, void* value, FgParamTypes type);
    void answerLutElement(int port, catalogue::SdkParam param, void* value, FgParamTypes type);
    void handOutString(const char* text, void* value);
    // Direct register and design-parameter access: the names and the
    // description groups.
    void markDirectDesignParameters();
    void addDirectAccessNames();
    void appendDirectAccessOrdinals();
    void describeDirectRegisters(int port);
    void describeDirectQorParameters(int port);

    // Checks a value against the row's published static rule on the port
    // and hands it to the row's setter. A refused value raises its code
    // with throwOnError and is dropped (false) without.
    bool checkAndSet(int port, const catalogue::SdkRow& row, const dispatch::Binding& binding, const void* value,
                     FgParamTypes type, bool throwOnError);

    // Runs one typed read or write under the parameter lock; its result is
    // the entry's answer and the new last error.
    template <class Call>
    int lockedTypedCall(Call&& call);

    const DeliverableProfile& deliverable;

    std::atomic<kelo::tools::logging::Logger*> appletLogger{nullptr};
    kelo::templates::platform::PropertiesFile appletProperties{true, false};
    std::string appletPropertiesSection;

    // Strings handed out by typed reads with type 22, until the host
    // releases them. Released without the parameter lock, so guarded by a
    // mutex of their own.
    std::set<char*> ownedStrings;
    std::mutex ownedStringsLock;

    // Parameter and event names, ordinals and ids. No per-port description
    // maps: every port has the catalogue's constant texts of the fixed names
    // and nothing else, so parameterDescription answers from the catalogue
    // itself.
    names::NameLookup names{deliverable.deliverable};
    // Design parameters by slot and id, design registers.
    design::DesignPort designPort{*this};

    // Cached values and the values both ports share.
    cache::SdkParamCache sdkParamCache{deliverable.deliverable};
    family::BoardValues boardValues{deliverable.deliverable};
    std::unique_ptr<char[]> stringScratchBuffer{new char[cache::kStringScratchSize]};

    // The parameter families (dispatch/Families.h).
    dispatch::Families families{*this};
};

}  // namespace kelo::applet
