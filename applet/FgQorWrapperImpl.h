// The applet class: one for all ten deliverables, configured by the
// deliverable's profile. One instance per opened board.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/CriticalSection.h"
#include "platform/PropertiesFile.h"
#include "profile/DeliverableProfile.h"
#include "wrapper/FgQorWrapper.h"

namespace kelo::applet {

// Ids above these address design parameters (through the host) and design
// registers (while direct register access is on), less the base.
inline constexpr int kDesignParameterIdBase = 2000000;
inline constexpr int kRegisterIdBase = 1000000;

class FgQorWrapperImpl : public FgQorWrapper {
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

    const DeliverableProfile& profile() const { return deliverable; }
    bool directRegisterAccess() const { return directRegisterAccessEnabled; }

    // Design process of a DMA port; throws -2070 for an unknown port.
    int mapDmaToProcess(int port) const;

    // Start-up catalogue steps, run once each by Std_entry in this order.
    void initInternalMaps();
    void retrieveIds();
    // (createUserParameters, virtual, comes third)
    void executeInitRoutines();
    void setDefaultValues();

    // The per-process dispatch behind the typed entries; failures are
    // thrown as integer codes.
    void setParameterWithType(int id, const void* value, unsigned int dmaIndex, FgParamTypes type);
    void getParameterWithType(int id, void* value, unsigned int dmaIndex, FgParamTypes type);

private:
    int writeDesignRegister(int registerId, const void* value, FgParamTypes type);
    int readDesignRegister(int registerId, void* value, FgParamTypes type);

    const DeliverableProfile& deliverable;

    std::atomic<kelo::tools::logging::Logger*> appletLogger{nullptr};
    kelo::templates::platform::CriticalSection parameterLock;
    kelo::templates::platform::PropertiesFile appletProperties{true, false};
    std::string appletPropertiesSection;

    // Strings handed out by typed reads with type 22, until the host
    // releases them. Released without the parameter lock, so guarded by a
    // mutex of their own.
    std::set<char*> ownedStrings;
    std::mutex ownedStringsLock;

    // Catalogue maps.
    std::map<int, int> dmaToProcessMap;
    std::map<std::string, int> paramNameToId;
    std::map<std::string, int> directQorNameToId;
    std::map<int, std::string> paramIndexToName;
    std::vector<std::map<std::string, std::string>> paramDescriptions;  // per DMA port
    std::map<std::string, uint64_t> eventNameToMask;
    std::map<uint64_t, std::string> eventMaskToName;
};

} // namespace kelo::applet
