// The positions a capture's GGA, GLL and RMC sentences carry, read plainly.
#include "carried_positions.h"

#include <cstdlib>
#include <sstream>

namespace {

// Cuts each sentence out of the capture at its "$", checks type and checksum, splits the body at
// commas and turns the two angles into signed degrees. Fix quality and status are not looked at,
// so the result may hold positions that the decoder refuses. Splitting adds the empty last field
// that getline does not deliver: "a,b," gives three fields.
std::vector<std::string> splitFields(const std::string& body) {
    std::vector<std::string> fields;
    std::stringstream stream(body);
    std::string field;
    while (std::getline(stream, field, ',')) fields.push_back(field);
    if (!body.empty() && body.back() == ',') fields.emplace_back();
    return fields;
}

// The leading degreeDigits are whole degrees and the rest is minutes: "4807.038" with 2 digits
// gives 48 + 7.038 / 60 = 48.1173. An empty or too short angle gives false.
bool toDegrees(const std::string& angle, int degreeDigits, const std::string& hemisphere,
               double* degrees) {
    if (static_cast<int>(angle.size()) < degreeDigits + 2) return false;
    const double whole = std::atof(angle.substr(0, degreeDigits).c_str());
    const double minutes = std::atof(angle.substr(degreeDigits).c_str());
    *degrees = whole + minutes / 60.0;
    if (hemisphere == "S" || hemisphere == "W") *degrees = -*degrees;
    return true;
}

} // namespace

std::vector<DegreePosition> carriedPositions(const std::string& capture) {
    std::vector<DegreePosition> result;
    for (size_t start = capture.find('$'); start != std::string::npos;
         start = capture.find('$', start + 1)) {
        // The next "$" also ends a sentence, so one that was cut off does not swallow its
        // successor.
        const size_t end = capture.find_first_of("$\r\n", start + 1);
        const std::string sentence = capture.substr(
            start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        if (sentence.size() < 6 || sentence[0] == 'P') continue;
        const std::string type = sentence.substr(2, 3);
        if (type != "GGA" && type != "GLL" && type != "RMC") continue;
        const size_t star = sentence.find('*');
        std::string body = sentence.substr(0, star);
        if (star != std::string::npos) {
            unsigned sum = 0;
            for (char c : body) sum ^= static_cast<unsigned char>(c);
            if (sentence.size() < star + 3 ||
                std::strtoul(sentence.substr(star + 1, 2).c_str(), nullptr, 16) != sum)
                continue;
        } else if (type == "RMC") {
            continue;
        }
        const std::vector<std::string> fields = splitFields(body);
        // Index of the latitude; its hemisphere, the longitude and that hemisphere follow. Field 0
        // is the sentence's address.
        const size_t first = type == "GGA" ? 2 : type == "GLL" ? 1 : 3;
        if (fields.size() < first + 4) continue;
        DegreePosition position;
        if (toDegrees(fields[first], 2, fields[first + 1], &position.latitude) &&
            toDegrees(fields[first + 2], 3, fields[first + 3], &position.longitude))
            result.push_back(position);
    }
    return result;
}
