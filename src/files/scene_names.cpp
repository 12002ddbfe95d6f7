/*
 * Turns a typed name into a scene's path or a reason for refusal; the text is checked as typed,
 * then its length with the extension, and the first failure wins.
 */
#include "files/scene_names.hpp"

namespace {

const std::string extension = ".silt";

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string refusal_of(const std::string& name) {
    // An empty name ends here too.
    if (name.find_first_not_of(' ') == std::string::npos) {
        return "type a name first";
    }
    if (name[0] == '.') {
        return "a name cannot begin with a dot: the file would be hidden";
    }
    for (const char c : name) {
        if (c == '/') {
            return "a name cannot hold a slash: the scene goes into the folder shown";
        }
        // Where char is signed, the bytes of a UTF-8 letter such as é are negative and would count
        // as below 0x20.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return "a name cannot hold a control character";
        }
    }
    return "";
}

}  // namespace

NamedScene name_scene(const std::string& typed, const std::string& folder) {
    const std::string name = ends_with(typed, extension) ? typed : typed + extension;
    std::string refusal = refusal_of(typed);
    // 195 typed bytes plus the five of ".silt" just fit; 196 are refused.
    if (refusal.empty() && name.size() > longest_scene_name) {
        refusal = "a name can be at most " + std::to_string(longest_scene_name) + " bytes long";
    }
    if (!refusal.empty()) {
        return {"", refusal};
    }
    return {folder.empty() || folder == "." ? name : folder + "/" + name, ""};
}
