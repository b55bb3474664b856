/*
 * Sends loader progress to the JSON log channel, and problems through gLogAlways.
 */
#include "Tables/TableLog.h"

#include "Utils/LogHelper.h"

namespace TableLog {

void info(const std::string& line) {
    gLog(eLogJson, line);
}

void problem(const std::string& line) {
    gLogAlways(line);
}

}  // namespace TableLog
