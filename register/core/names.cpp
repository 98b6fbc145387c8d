/*
 * Fills in display names held in the settings and tender records. Each function writes its own
 * fields and uses no result of the others, so they can run in any order.
 */
#include "register/core/names.h"

void SetPriceLevelNames(SettingsRecord& settings) {
    // The position in this table is the level's number, so reordering it would relabel the levels.
    static const char* const kNames[14] = {"Standard  ", "Sale Price", "Quantity A", "Quantity B", "Quantity C",
                                           "Quantity D", "Quantity E", "Customer A", "Customer B", "Customer C",
                                           "Customer D", "Customer E", "OverRide  ", "No Price  "};
    for (size_t i = 0; i < 14; ++i) settings.PriceLevelNames[i] = kNames[i];
}

void BuildTaxSetNames(SettingsRecord& settings, const TaxTableRecord& tax) {
    const std::string d1 = (tax.Rate1 != 0 && tax.On1 != 0) ? "1" : "";
    const std::string d2 = (tax.Rate2 != 0 && tax.On2 != 0) ? "2" : "";
    const std::string d3 = (tax.Rate3 != 0 && tax.On3 != 0) ? "3" : "";
    // With taxes 1 and 3 on and 2 off, the eight texts are "", "13", "1", "", "3", "1", "13", "3":
    // positions stay fixed and sets may share a text.
    settings.TaxSetNames = {"", d1 + d2 + d3, d1, d2, d3, d1 + d2, d1 + d3, d2 + d3};
}

void SetTenderNames(TenderStateRecord& tender) {
    tender.Names[TenderSlot::Cash] = "CASH";
    tender.Names[TenderSlot::Check] = "CHECK";
    tender.Names[TenderSlot::Visa] = "VISA";
    tender.Names[TenderSlot::MasterCard] = "MASTERCARD";
    tender.Names[TenderSlot::Amex] = "AMEX";
    tender.Names[TenderSlot::Novus] = "DISC/NOVUS";
    tender.Names[TenderSlot::InHouseCredit] = "CREDIT";
    tender.Names[TenderSlot::GiftCertificate] = "GIFT CERT";
    tender.Names[TenderSlot::FoodStamps] = "FOOD STAMP";
}
