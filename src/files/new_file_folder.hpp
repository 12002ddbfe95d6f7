#pragma once

#include <string>

// Where the files the program makes on its own (Ctrl+S without a scene, F2) go. Started from a
// terminal in a folder of the user's, that folder; started from a desktop menu the working folder
// is the home folder (or, from elsewhere, one the user cannot write to), and the files go to the
// user's own folders instead: screenshots to the pictures folder, scenes to a Siltbox folder in the
// documents folder, as the XDG user directories name them.

enum class NewFileKind { Screenshot, Scene };

// What the choice depends on.
struct NewFilePlaces {
    // Whether a file can be made in the working folder, and whether it is the home folder.
    bool working_writable = true;
    bool working_is_home = false;
    // The user's pictures and documents folders, full paths.
    std::string pictures;
    std::string documents;
};

// "." for the working folder when it is writable and not the home folder; otherwise `pictures`
// for a screenshot and `documents`/Siltbox for a scene.
std::string choose_new_file_folder(NewFileKind kind, const NewFilePlaces& places);

// NewFilePlaces for this process, now. The pictures and documents folders are those of the XDG
// user directories (user-dirs.dirs), or Pictures and Documents in the home folder when it names
// none.
NewFilePlaces current_new_file_places();

// The folder for a new file of `kind`, chosen from current_new_file_places(). A folder other than
// the working one is made, with its parents, when it does not exist yet; when that fails the folder
// is still returned, and the save there fails and says why.
std::string new_file_folder(NewFileKind kind);

// `name` in `folder`, as the status line names it: the name alone in the working folder, the full
// path elsewhere.
std::string path_in_folder(const std::string& folder, const std::string& name);
