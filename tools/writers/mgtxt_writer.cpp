/*
 * Turns each item into a block of tab-separated key lines, always in the same key order, and
 * closes the text with one end byte.
 */
#include "mgtxt_writer.h"

// An empty list gives an empty string, so its key is still written with nothing after the tab.
static std::string number_list(const std::vector<i32> &values)
{
    std::string s;
    for (size_t i = 0; i < values.size(); i++) {
        if (i) s += ",";
        s += std::to_string(values[i]);
    }
    return s;
}

std::string mgtxt_write(const std::vector<DemoMagicItem> &items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); i++) {
        const DemoMagicItem &m = items[i];
        if (i) out += "\r\n";
        out += std::string("Name\t\"") + m.name + "\"\r\n";
        out += "ID#\t" + std::to_string(m.id) + "\r\n";
        out += "Item\t" + std::to_string(m.item) + "\r\n";
        out += "Spell\t" + number_list(m.spells) + "\r\n";
        out += "App\t" + number_list(m.app) + "\r\n";
        out += "Adv\t" + number_list(m.adv) + "\r\n";
        out += "Uses\t" + std::to_string(m.uses) + "\r\n";
        out += "Level\t" + std::to_string(m.level) + "\r\n";
    }
    out += "\x1A";
    return out;
}
