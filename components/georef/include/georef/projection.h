// A map projection between longitude/latitude (degrees, WGS 84) and a plane (metres), behind
// which PROJ stays.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace georef {

class Projection {
public:
    // A "+proj=" text or an authority code ("EPSG:32633"); null with a message when PROJ
    // cannot make a projection of it.
    static std::unique_ptr<Projection> make(const std::string& definition, std::string* message);
    ~Projection();
    Projection(const Projection&) = delete;
    Projection& operator=(const Projection&) = delete;

    // False where the projection has no value (beyond its domain).
    bool forward(double longitude, double latitude, double* x, double* y) const;
    bool inverse(double x, double y, double* longitude, double* latitude) const;
    // Longitude/latitude to the plane in place for n points; where a point has no value its
    // coordinates become infinite.
    void forwardMany(double* x, double* y, std::size_t n) const;
    const std::string& definition() const { return definition_; }

private:
    struct Handles;
    Projection(std::unique_ptr<Handles> handles, std::string definition);
    std::unique_ptr<Handles> handles_;
    std::string definition_;
};

} // namespace georef
