// The race read-outs and signs (in "xxx"), and the course events with their keys.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/mediagen/roads.h"

namespace mediagen {

// "x0.x".."x9.x", "x1st.x", "x2nd.x", "x3rd.x", "xt.x", "xs.x", "xn.x", "xl.x", "xe.x",
// "xg.x", "xf.x", as (name, file).
std::vector<std::pair<std::string, XFile>> hudModels();

struct EventSpec {
    std::string course;  // model subfolder
    std::string model;
    std::vector<std::string> emitters;
    std::vector<int> keyTimes;  // the times the race steps through
};
const std::vector<EventSpec>& eventSpecs();

// The event model of a course, fitted to its road.
XFile eventModel(const EventSpec& event, const RoadLayout& road, int detail);

}  // namespace mediagen
