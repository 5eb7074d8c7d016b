#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/content/Prefab.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

// Reads the ad configuration document (config/ads.xml below the content folder, or the file
// given with --ads-config) into AdIDs, once per run, and makes the ad layer's object. A
// document that is too large or does not parse is rejected with one log line: nothing is
// configured, is_ParsingDone stays false and every order reads "null", so no ad is shown.
//
//   <AdsConfig CheckFull_Exit="False" CheckFull_Pause="False" CheckFull_LevelMain="False"
//              CheckFull_SFail="False" FullInters_FirstLoad="True" FullInters_Iterate="False">
//     <Ids FB_InterId="..." FB_2InterId="..." FB_3InterId="..." FB_VideoId="..." .../>
//     <Orders>
//       <AdOrderData AdOrder="0" AdNumber="0" AdOrderName="admob"/> ...
//     </Orders>
//   </AdsConfig>
//
// A flag is true when its text contains "t" or "T". An attribute left out leaves its value
// unset (IDs empty, flags false); an order record without a whole-number AdOrder and AdNumber,
// or without a name, is left out. The document is never fetched from anywhere, and no DTD
// entity is expanded.
class ReaderXMLController : public sb::Behaviour {
  public:
    static constexpr std::size_t kMaxDocumentBytes = 256 * 1024;
    static constexpr const char* kDefaultConfig = "config/ads.xml";
    static constexpr const char* kRootElement = "AdsConfig";

    // The file to read; empty: the content folder's config/ads.xml.
    static inline std::string configPath;
    static inline sb::Ref<ReaderXMLController> instance;
    // Set once the ad layer's object was made in this run.
    static inline bool adLayerCreated = false;

    // The ad layer: the object carrying the ad manager, Adscaller and the network handlers.
    sb::Asset<sb::Prefab> adLayer;

    // Parses a document into AdIDs (cleared first). False, with one log line, when rejected.
    static bool ReadDocument(std::string_view document);
    static bool ReadFile(const std::filesystem::path& file);
    static std::filesystem::path configFile();

    void onCreate() override;
    void ReadConfig();
    // Makes the ad layer's object, once per run.
    void CreateAdscaller();
};
