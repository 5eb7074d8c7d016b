/*
 * Turns the ad configuration document into the static values of AdIDs and then creates the ad
 * layer. Control runs from onCreate through ReadConfig, ReadFile and ReadDocument, and only then
 * to CreateAdscaller, so the layer's components find the configuration already read. Each failure
 * goes through reject, which resets AdIDs, and is_ParsingDone is set as the last step of a
 * successful parse. A rejected document does not stop the layer from being made, because
 * ReadConfig ignores the result.
 */
#include "ads/ReaderXMLController.h"

#include <charconv>
#include <fstream>
#include <system_error>

#include <pugixml.hpp>

#include "ads/AdIDs.h"
#include "ads/Adscaller.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

SB_REFLECT(ReaderXMLController, sb::Behaviour) {
    r.field("adLayer", &ReaderXMLController::adLayer)
        .describe("The ad layer prefab: the ad manager, Adscaller and the network handlers");
    r.staticField("configPath", &ReaderXMLController::configPath)
        .describe(
            "The ad configuration file to read (\"\" for config/ads.xml of the content; "
            "--ads-config)");
    r.staticField("instance", &ReaderXMLController::instance)
        .describe("The run's configuration reader");
    r.staticField("adLayerCreated", &ReaderXMLController::adLayerCreated)
        .describe("The ad layer has been made in this run");
    r.op("ReadConfig", &ReaderXMLController::ReadConfig)
        .describe("Reads the ad configuration into AdIDs (once per run)");
    r.op("CreateAdscaller", &ReaderXMLController::CreateAdscaller)
        .describe("Makes the ad layer, once per run");
}

namespace {

// ReadFile can fail before ReadDocument has cleared anything, so the reset here is what removes
// values from an earlier read.
void reject(const std::string& why) {
    AdIDs::reset();
    sb::log("ad configuration rejected: " + why);
}

// The letter may stand anywhere: "True" and "not" are true, while "False", "1" and a missing
// attribute, whose text is empty, are false.
bool flag(const pugi::xml_attribute& a) {
    const std::string_view text = a.as_string();
    return text.find_first_of("tT") != std::string_view::npos;
}

// The number must fill the whole text once spaces and tabs are trimmed: " 7 " gives 7 and "-7"
// gives -7, while "7a", "+7", "1.5" and a value too large for int are refused.
bool wholeNumber(const pugi::xml_attribute& a, int& out) {
    if (!a) return false;
    std::string_view text = a.as_string();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

struct IdAttribute {
    const char* name;
    std::string* value;
};

}  // namespace

bool ReaderXMLController::ReadDocument(std::string_view document) {
    AdIDs::reset();
    // Exactly 262144 bytes still pass; one more is refused before the parser sees the text.
    if (document.size() > kMaxDocumentBytes) {
        reject("larger than " + std::to_string(kMaxDocumentBytes / 1024) + " KiB");
        return false;
    }
    pugi::xml_document doc;
    // The default options skip a DOCTYPE and expand only the five predefined entities and
    // character references, so a document cannot make the reader fetch or grow anything.
    pugi::xml_parse_result parsed =
        doc.load_buffer(document.data(), document.size(), pugi::parse_default);
    if (!parsed) {
        reject(std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset));
        return false;
    }
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != kRootElement) {
        reject(std::string("the root element is not ") + kRootElement);
        return false;
    }

    AdIDs::checkFull_Exit = flag(root.attribute("CheckFull_Exit"));
    AdIDs::checkFull_Pause = flag(root.attribute("CheckFull_Pause"));
    AdIDs::checkFull_LevelMain = flag(root.attribute("CheckFull_LevelMain"));
    AdIDs::checkFull_SuccessFail = flag(root.attribute("CheckFull_SFail"));
    AdIDs::fullinters_firstload = flag(root.attribute("FullInters_FirstLoad"));
    AdIDs::fullinters_iterate = flag(root.attribute("FullInters_Iterate"));

    const IdAttribute ids[] = {
        {"FB_InterId", &AdIDs::FB_InterId},
        {"FB_2InterId", &AdIDs::FB_2InterId},
        {"FB_3InterId", &AdIDs::FB_3InterId},
        {"FB_VideoId", &AdIDs::FB_VideoId},
        {"FB_BannerId", &AdIDs::FB_BannerId},
        {"Admob_InterId", &AdIDs::Admob_InterId},
        {"Admob_VideoId", &AdIDs::Admob_VideoId},
        {"Admob_RewardedInterId", &AdIDs::Admob_RewardedInterId},
        {"Admob_BannerId", &AdIDs::Admob_BannerId},
        {"Netc_InterId", &AdIDs::Netc_InterId},
        {"Netc_VideoId", &AdIDs::Netc_VideoId},
        {"Netc_BannerId", &AdIDs::Netc_BannerId},
    };
    // Without an Ids element the IDs stay as reset() left them; with one, a missing attribute
    // stores an empty string.
    if (pugi::xml_node idNode = root.child("Ids")) {
        for (const IdAttribute& id : ids)
            *id.value = idNode.attribute(id.name).as_string();
    }

    // Several Orders elements are read as one list in document order, and records that repeat an
    // AdOrder are all kept.
    for (pugi::xml_node orders : root.children("Orders")) {
        for (pugi::xml_node rec : orders.children("AdOrderData")) {
            AdOrderData d;
            pugi::xml_attribute name = rec.attribute("AdOrderName");
            // Only this record is dropped, not the document. A present but empty AdOrderName
            // passes, because !name tests for the attribute and not its text.
            if (!wholeNumber(rec.attribute("AdOrder"), d.AdOrder) ||
                !wholeNumber(rec.attribute("AdNumber"), d.AdNumber) || !name)
                continue;
            d.AdOrderName = name.as_string();
            AdIDs::AdOrders.push_back(std::move(d));
        }
    }
    AdIDs::is_ParsingDone = true;
    return true;
}

bool ReaderXMLController::ReadFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        reject("cannot read " + file.string());
        return false;
    }
    if (size > kMaxDocumentBytes) {
        reject("larger than " + std::to_string(kMaxDocumentBytes / 1024) + " KiB");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    // Read at most the limit (and one byte to notice a file that grew in between).
    bytes.resize(kMaxDocumentBytes + 1);
    // Asking for 262145 bytes makes a normal file end early, which sets eof and fail but not bad.
    // gcount() then gives the real length, and a full 262145 is refused by ReadDocument.
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        reject("cannot read " + file.string());
        return false;
    }
    bytes.resize(static_cast<size_t>(in.gcount()));
    return ReadDocument(bytes);
}

std::filesystem::path ReaderXMLController::configFile() {
    if (!configPath.empty()) return configPath;
    std::string unsafe;
    return sb::Assets::resolve(kDefaultConfig, unsafe);
}

void ReaderXMLController::onCreate() {
    if (instance && instance.get() != this) {
        // The ad layer is made once per run; a second reader (a screen entered again) goes.
        world().destroy(object());
        return;
    }
    instance.reset(this);
    world().keepAcrossLoads(object());
    ReadConfig();
    CreateAdscaller();
}

void ReaderXMLController::ReadConfig() {
    ReadFile(configFile());
}

void ReaderXMLController::CreateAdscaller() {
    // The Adscaller check also covers a layer that was not made here, which would otherwise be
    // doubled.
    if (adLayerCreated || Adscaller::instance) return;
    if (!adLayer) return;
    sb::SceneObject* layer =
        sb::instantiate(world(), adLayer, sb::Vec3(0), sb::Quat(1, 0, 0, 0), nullptr);
    if (!layer) return;
    // Set only after the object exists, so a missing prefab or a failed creation can be tried
    // again through the CreateAdscaller operation.
    adLayerCreated = true;
    world().keepAcrossLoads(*layer);
}
