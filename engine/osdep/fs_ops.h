// Creating and removing single directory entries. Each returns 0 or the
// errno of the failure.
#pragma once

int make_directory(const char* path);
int remove_directory(const char* path);
int remove_file(const char* path);
