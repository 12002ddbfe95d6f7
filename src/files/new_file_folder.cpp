#include "files/new_file_folder.hpp"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool same_folder(const char* a, const char* b) {
    struct stat first;
    struct stat second;
    return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// The XDG user directory `directory`, or `fallback` in the home folder when none is named.
std::string user_folder(GUserDirectory directory, const char* fallback) {
    const gchar* named = g_get_user_special_dir(directory);
    if (named != nullptr && named[0] == '/') {
        return named;
    }
    return std::string(g_get_home_dir()) + "/" + fallback;
}

}  // namespace

std::string choose_new_file_folder(NewFileKind kind, const NewFilePlaces& places) {
    if (places.working_writable && !places.working_is_home) {
        return ".";
    }
    return kind == NewFileKind::Screenshot ? places.pictures : places.documents + "/Siltbox";
}

NewFilePlaces current_new_file_places() {
    // The user may have moved a folder since the last file; the file is small and read only
    // when a file is made.
    g_reload_user_special_dirs_cache();
    NewFilePlaces places;
    places.working_writable = ::access(".", W_OK | X_OK) == 0;
    places.working_is_home = same_folder(".", g_get_home_dir());
    places.pictures = user_folder(G_USER_DIRECTORY_PICTURES, "Pictures");
    places.documents = user_folder(G_USER_DIRECTORY_DOCUMENTS, "Documents");
    return places;
}

std::string new_file_folder(NewFileKind kind) {
    const std::string folder = choose_new_file_folder(kind, current_new_file_places());
    if (folder != ".") {
        // The permissions any folder the user makes gets, through the umask.
        g_mkdir_with_parents(folder.c_str(), 0777);
    }
    return folder;
}

std::string path_in_folder(const std::string& folder, const std::string& name) {
    return folder.empty() || folder == "." ? name : folder + "/" + name;
}
