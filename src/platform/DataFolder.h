#pragma once
// Where the user's data folder is, for the program and for the updater alike: the folder named by
// the environment variable VARLO_HOME (a portable copy), else the user's data folder of the
// program ($XDG_DATA_HOME/DREVAN/VARLO). Made absolute, no trailing "/"; empty when neither can
// be found.

#include <QString>

QString StandardDataFolder();
