#include "util/json_key_order.h"

#include <gtest/gtest.h>

TEST(JsonKeyOrders, GivesObjectsReachedByKeysUpToTheDepthAndPassesArraysOver)
{
    const QByteArray json = R"({"z": 1, "a": {"y": [ {"in": "array"} ], "b": {"deep": {"deeper": {}}}}, "m": null})";
    const TJsonKeyOrders orders = JsonKeyOrders(json, 2);
    EXPECT_EQ(orders.value({}), QStringList({QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("m")}));
    EXPECT_EQ(orders.value({QStringLiteral("a")}), QStringList({QStringLiteral("y"), QStringLiteral("b")}));
    EXPECT_EQ(orders.value({QStringLiteral("a"), QStringLiteral("b")}), QStringList({QStringLiteral("deep")}));
    EXPECT_FALSE(orders.contains({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("deep")}));
    EXPECT_EQ(orders.size(), 3);
}

TEST(JsonKeyOrders, HostileTextGivesWhatCameBeforeAndNeverOverflows)
{
    // Cut off in the middle: the keys read so far.
    EXPECT_EQ(JsonKeyOrders(R"({"first": 1, "second": {"x": 2, "y)", 3).value({}),
              QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    // Far deeper than any stack would hold one frame a level.
    const QByteArray deep = "{\"k\":" + QByteArray(1'000'000, '[');
    EXPECT_EQ(JsonKeyOrders(deep, 4).value({}), QStringList({QStringLiteral("k")}));
    for (const QByteArray& broken : {QByteArray(), QByteArray("\"\\u12"), QByteArray("{\"a\\q\":1}"), QByteArray("{1:2}")})
        EXPECT_TRUE(JsonKeyOrders(broken, 4).value({}).isEmpty()) << broken.constData();
}
