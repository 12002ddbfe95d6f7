#include "session/window_scene.hpp"

#include "files/new_file_folder.hpp"
#include "files/new_files.hpp"
#include "text/drawn_text.hpp"

#include <iostream>

namespace {

// Tried one after another when files of the same second are already there; past this many the
// folder is taken to be full of them and the save fails.
constexpr int new_name_attempts = 100;

}  // namespace

std::string without_program(const std::string& message) {
    const std::string prefix = "siltbox: ";
    return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
}

sf::String window_title(const std::optional<std::string>& scene) {
    return drawn_text(scene ? "Siltbox - " + scene_name(*scene) : "Siltbox");
}

std::string new_scene_path(std::time_t when, int attempt) {
    std::tm local{};
    localtime_r(&when, &local);
    return stamped_file_name(local, attempt + 1, ".silt");
}

std::string save_world(std::optional<std::string>& scene, const World& world,
                       const Catalogue& catalogue) {
    const std::vector<std::uint8_t> bytes = encode_scene(world, catalogue);
    std::string path;
    std::optional<std::string> error;
    // A new scene outside the working folder is named in full, so that it can be found.
    bool name_in_full = false;
    if (scene) {
        path = *scene;
        error = save_scene_file(path, bytes, SaveMode::Replace);
    } else {
        const std::string folder = new_file_folder(NewFileKind::Scene);
        name_in_full = folder != ".";
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        path = first_free_file_name(folder, local, ".silt", new_name_attempts, scene_file_missing);
        // A file that takes the name meanwhile is kept, and this save fails.
        error = save_scene_file(path, bytes, SaveMode::KeepExisting);
    }
    if (error) {
        const std::string message = save_failure_message(path, *error);
        std::cerr << message << std::endl;
        return without_program(message);
    }
    scene = path;
    return "saved " + (name_in_full ? path : scene_name(path));
}

SceneLoad revert_world(const std::optional<std::string>& scene, const Catalogue& catalogue) {
    if (!scene) {
        return SceneLoad{std::nullopt, "no scene is open to revert to"};
    }
    return load_scene_file(*scene, catalogue);
}

std::string report_open_failure(const std::string& path, const std::string& reason) {
    const std::string message = open_failure_message(path, reason);
    std::cerr << message << std::endl;
    return without_program(message);
}
