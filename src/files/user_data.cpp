#include "files/user_data.hpp"

#include <glib.h>

namespace {

std::string made_folder(const std::string& folder) {
    // The permissions any folder the user makes gets, through the umask.
    g_mkdir_with_parents(folder.c_str(), 0777);
    return folder;
}

}  // namespace

std::string user_data_path() {
    // Read afresh: a test, or the user, may have named another folder since.
    const char* named = g_getenv("XDG_DATA_HOME");
    const std::string base = named != nullptr && named[0] == '/'
                                 ? std::string(named)
                                 : std::string(g_get_home_dir()) + "/.local/share";
    return base + "/siltbox";
}

std::string user_data_folder() {
    return made_folder(user_data_path());
}

std::string autosave_path() {
    return user_data_folder() + "/autosave.silt";
}

std::string stamps_folder() {
    return made_folder(user_data_folder() + "/stamps");
}

std::string materials_folder() {
    return made_folder(user_data_folder() + "/materials");
}

std::string materials_path() {
    return user_data_path() + "/materials";
}
