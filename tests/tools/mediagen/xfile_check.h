// A strict reading of our model files in the layout the game's .x reader accepts: keywords
// where it looks for them, plain decimal numbers, names it can register, references to
// things already declared. Anything else is reported, so a model that would load wrongly
// fails here instead of in a race.
#pragma once

#include <map>
#include <string>
#include <vector>

struct CheckedMesh {
    int vertexCount = 0;
    std::vector<std::vector<int>> faces;
    std::vector<float> vertices;  // x, y, z per vertex
    int materialCount = 0;
};

struct CheckedFrame {
    std::string name;
    std::string parent;  // empty at top level
    std::vector<int> meshes;  // indices into CheckedModel::meshes
};

struct CheckedAnimation {
    std::string frame;
    std::map<int, std::vector<int>> keyTimes;  // key type -> times
};

struct CheckedModel {
    std::vector<std::string> errors;
    std::vector<CheckedFrame> frames;
    std::vector<CheckedMesh> meshes;
    std::vector<int> topLevelMeshes;
    std::vector<std::vector<CheckedAnimation>> animationSets;
    int materials = 0;
    int registeredNames = 0;

    bool hasFrame(const std::string& name) const;
};

CheckedModel checkXFile(const std::string& text);
