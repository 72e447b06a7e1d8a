/*
 * Maps platform result codes to the UTF-8 texts the player is shown, using two fixed tables
 * searched in order. directDrawErrorText serves the display table and directSetupErrorText the
 * installation table. Each returns null for its success codes and its table's fallback text for
 * any code it does not know, so a caller gets either null or a string literal.
 * directDrawErrorCount reports the display table's size, which a compile-time check pins.
 */
#include "render/error_texts.h"

namespace {

// One row of a table. The code is held unsigned so that both the 0x8... codes and the negative
// installation codes can be written, and lookups compare it after a cast to int32_t.
struct ErrorText {
    uint32_t code;
    const char* text;
};

// Builds the display codes from an offset: dd(5) is 0x88760005 and dd(680) is 0x887602A8.
constexpr uint32_t dd(uint32_t n) { return 0x88760000u + n; }

// Each text says what the code means. Some have a blank after the colon and some do not, as
// the player has always seen them.
constexpr ErrorText kDirectDraw[] = {
    {0x80004001u, "DirectDraw:不支持此操作"},
    {0x80004005u, "DirectDraw:发生了未指明的错误"},
    {0x800401F0u, "DirectDraw:对象在初始化之前被使用"},
    {0x8007000Eu, "DirectDraw:内存不足，无法完成操作"},
    {0x80070057u, "DirectDraw:传入的一个或多个参数无效"},
    {dd(5), "DirectDraw:对象已经初始化"},
    {dd(10), "DirectDraw:无法将此表面附加到请求的表面上"},
    {dd(20), "DirectDraw:无法从请求的表面上分离此表面"},
    {dd(40), "DirectDraw:当前不受支持"},
    {dd(55), "DirectDraw:执行请求的操作时发生异常"},
    {dd(90), "DirectDraw:表面高度不符合所需的对齐方式"},
    {dd(95), "DirectDraw:无法与已有的主表面匹配"},
    {dd(100), "DirectDraw:请求的表面能力无效"},
    {dd(110), "DirectDraw:不支持此裁剪列表"},
    {dd(120), "DirectDraw:不支持请求的显示模式"},
    {dd(130), "DirectDraw:对象指针无效"},
    {dd(145), "DirectDraw:指定的像素格式无效"},
    {dd(150), "DirectDraw:提供的矩形无效"},
    {dd(160), "DirectDraw:有表面处于锁定状态，无法执行操作"},
    {dd(170), "DirectDraw:既没有三维硬件也没有三维模拟"},
    {dd(180), "DirectDraw:没有 Alpha 加速硬件"},
    {dd(205), "DirectDraw:裁剪列表不可用"},
    {dd(210), "DirectDraw:没有颜色转换硬件"},
    {dd(212), "DirectDraw:尚未设置协作级别"},
    {dd(215), "DirectDraw:表面没有颜色键"},
    {dd(220), "DirectDraw:硬件不支持颜色键"},
    {dd(222), "DirectDraw:当前显示驱动程序不支持 DirectDraw"},
    {dd(225), "DirectDraw:此操作需要独占模式，而程序并不拥有独占模式"},
    {dd(230), "DirectDraw:硬件不支持翻转"},
    {dd(240), "DirectDraw: GDI不存在"},
    {dd(250), "DirectDraw:硬件不支持镜像"},
    {dd(255), "DirectDraw:未找到请求的项目"},
    {dd(260), "DirectDraw:硬件不支持覆盖"},
    {dd(280), "DirectDraw:硬件不支持此光栅操作"},
    {dd(290), "DirectDraw:硬件不支持旋转"},
    {dd(310), "DirectDraw:硬件不支持拉伸"},
    {dd(316), "DirectDraw:表面不是 4 位调色板索引格式"},
    {dd(317), "DirectDraw:表面不是 4 位颜色索引格式"},
    {dd(320), "DirectDraw:表面不是 8 位颜色格式"},
    {dd(330), "DirectDraw:硬件不支持纹理映射"},
    {dd(335), "DirectDraw:硬件不支持垂直同步操作"},
    {dd(340), "DirectDraw:硬件不支持深度缓冲"},
    {dd(350), "DirectDraw:硬件不支持按深度顺序排列覆盖"},
    {dd(360), "DirectDraw:分配给此操作的硬件已经用尽"},
    {dd(380), "DirectDraw:显示内存不足，无法执行此操作"},
    {dd(382), "DirectDraw: 硬件不支持裁剪覆盖"},
    {dd(384), "DirectDraw:一个覆盖上只能同时启用一个颜色键"},
    {dd(387), "DirectDraw:调色板正被其他线程锁定"},
    {dd(400), "DirectDraw:尚未设置颜色键"},
    {dd(410), "DirectDraw:表面已经附加"},
    {dd(420), "DirectDraw:表面已经依赖于另一个表面"},
    {dd(430), "DirectDraw:表面正被其他线程锁定，无法访问"},
    {dd(435), "DirectDraw:无法锁定表面"},
    {dd(440), "DirectDraw:表面被遮挡，无法访问"},
    {dd(450), "DirectDraw:表面内存已丢失，必须恢复表面"},
    {dd(460), "DirectDraw:请求的表面没有附加"},
    {dd(470), "DirectDraw:请求的高度过大"},
    {dd(480), "DirectDraw:请求的尺寸过大"},
    {dd(490), "DirectDraw:请求的宽度过大"},
    {dd(510), "DirectDraw:不支持此像素格式"},
    {dd(520), "DirectDraw:不支持此颜色掩码"},
    {dd(537), "DirectDraw:垂直消隐正在进行中"},
    {dd(540), "DirectDraw:之前的绘制操作尚未完成"},
    {dd(560), "DirectDraw:矩形的位置不符合所需的对齐方式"},
    {dd(561), "DirectDraw:传给 DirectDraw 创建函数的标识符不是有效的驱动程序标识符"},
    {dd(562), "DirectDraw:此进程已经为该驱动程序创建了 DirectDraw 对象"},
    {dd(563), "DirectDraw:驱动程序不支持硬件，无法创建硬件 DirectDraw 对象"},
    {dd(564), "DirectDraw:此进程已经创建了主表面"},
    {dd(565), "DirectDraw:不支持软件模拟"},
    {dd(566), "DirectDraw:传入的区域太小"},
    {dd(567), "DirectDraw:裁剪器正在使用窗口监视裁剪区域"},
    {dd(568), "DirectDraw:表面没有附加裁剪器"},
    {dd(569), "DirectDraw:需要窗口句柄，但尚未设置"},
    {dd(570), "DirectDraw:窗口已被子类化，无法恢复状态"},
    {dd(571), "DirectDraw:窗口句柄已经设置，在有表面或调色板存在时无法更改"},
    {dd(572), "DirectDraw:表面没有附加调色板"},
    {dd(573), "DirectDraw:硬件不支持 16 色或 256 色调色板"},
    {dd(574), "DirectDraw:目标表面附加了裁剪器时无法使用快速位块传输"},
    {dd(575), "DirectDraw:没有位块传输硬件"},
    {dd(576), "DirectDraw:没有 DirectDraw 光栅操作硬件"},
    {dd(577), "DirectDraw:覆盖不可见，无法获取其位置"},
    {dd(578), "DirectDraw:覆盖尚未指定目标，无法获取其位置"},
    {dd(579), "DirectDraw:覆盖在目标上的位置无效"},
    {dd(580), "DirectDraw:此表面不是覆盖表面"},
    {dd(581), "DirectDraw:已有其他程序设置了独占模式"},
    {dd(582), "DirectDraw:此表面不能翻转"},
    {dd(583), "DirectDraw:无法复制主表面、三维表面或隐式创建的表面"},
    {dd(584), "DirectDraw:表面未锁定，无法解锁"},
    {dd(585), "DirectDraw:无法为此表面创建设备上下文"},
    {dd(586), "DirectDraw:此表面从未创建过设备上下文"},
    {dd(587), "DirectDraw:表面是在另一种显示模式下创建的，无法恢复"},
    {dd(588), "DirectDraw:表面是隐式创建的，无法单独释放或恢复"},
    {dd(589), "DirectDraw:表面不是调色板格式，无法使用调色板"},
    {dd(590), "DirectDraw:不支持此显示模式"},
    {dd(591), "DirectDraw:硬件不支持多级纹理映射"},
    {dd(592), "DirectDraw:表面类型与此操作不符"},
    {dd(620), "DirectDraw:此表面已经创建了设备上下文"},
    {dd(640), "DirectDraw:无法锁定系统内存页"},
    {dd(660), "DirectDraw:无法解锁系统内存页"},
    {dd(680), "DirectDraw:表面的内存页未被锁定"},
};
// Computed from the array itself, so it follows any edit of the table.
constexpr int kDirectDrawCount = sizeof(kDirectDraw) / sizeof(kDirectDraw[0]);
// Stops the build when a row is added or removed until the number here is changed too, so
// directDrawErrorCount and the table cannot drift apart.
static_assert(kDirectDrawCount == 100, "the display table has 100 codes");

// Returned for any non-zero code that matches no row.
constexpr char kDirectDrawFallback[] = "DirectDraw:发生了未知错误";

// Installation codes are small negatives stored through uint32_t: -1 becomes 0xFFFFFFFF, which the
// lookup casts back to -1. There is no row for -10, so that code gets the fallback text.
constexpr ErrorText kDirectSetup[] = {
    {static_cast<uint32_t>(-1), "DirectSetup: DirectX不支持此版本的Windows"},
    {static_cast<uint32_t>(-2), "DirectSetup: 无法找到所需的源文件之一"},
    {static_cast<uint32_t>(-3), "DirectSetup: 无法验证文件的大小，或文件大小不正确"},
    {static_cast<uint32_t>(-4), "DirectSetup: 无法验证文件的日期和时间，或日期和时间不正确"},
    {static_cast<uint32_t>(-5), "DirectSetup: 无法验证文件的版本，或文件版本不正确"},
    {static_cast<uint32_t>(-6), "DirectSetup: 磁盘空间不足，安装无法继续"},
    {static_cast<uint32_t>(-7), "DirectSetup: 无法找到所需的 .inf 文件"},
    {static_cast<uint32_t>(-8), "DirectSetup: 无法找到安装程序的工作文件夹"},
    {static_cast<uint32_t>(-9), "DirectSetup: 发生了内部错误"},
    {static_cast<uint32_t>(-11), "DirectSetup: 不支持此操作系统版本"},
    {static_cast<uint32_t>(-12), "DirectSetup: 在安装完成之前按下了取消"},
    {static_cast<uint32_t>(-13), "DirectSetup: 此 Windows NT 版本上没有预装 DirectX 3 组件"},
};

constexpr char kDirectSetupFallback[] = "DirectSetup: 安装时发生了未知错误";

}  // namespace

// Searches linearly and returns the first matching row. Both sides are compared as int32_t, so the
// row 0x80004005u equals the negative value a caller passes for that result.
const char* directDrawErrorText(int32_t code) {
    // 0 is success and has no text, not even the fallback.
    if (code == 0) return nullptr;
    for (const auto& entry : kDirectDraw) {
        if (static_cast<int32_t>(entry.code) == code) return entry.text;
    }
    return kDirectDrawFallback;
}

// Counts the rows only; the fallback text is not one of them.
int directDrawErrorCount() { return kDirectDrawCount; }

// Runs the same search over the installation table. Both 0 and 1 give no text; every other
// unmatched code gets the installation fallback.
const char* directSetupErrorText(int32_t code) {
    if (code == 0 || code == 1) return nullptr;
    for (const auto& entry : kDirectSetup) {
        if (static_cast<int32_t>(entry.code) == code) return entry.text;
    }
    return kDirectSetupFallback;
}
