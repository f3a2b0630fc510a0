package com.brevanto.monitor;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;

/**
 * Loads DisplayKit as the desktop application does and checks what its
 * natives answer. Arguments: the full path of DisplayKit, and a file with
 * the monitor list expected from the machine the test describes.
 */
public final class JniCheck {
    private static int failures = 0;

    private static void check(boolean holds, String what) {
        if (!holds) {
            System.err.println("FAILED: " + what);
            failures++;
        }
    }

    /** The id of the n-th entry of the monitor list. */
    private static String monitorId(String list, int n) {
        java.util.regex.Matcher id = java.util.regex.Pattern.compile("\"id\":\"((?:[^\"\\\\]|\\\\.)*)\"").matcher(list);
        for (int i = 0; i <= n; i++) {
            id.find();
        }
        return id.group(1).replace("\\\\", "\\");
    }

    private static void checkVcp(String list) {
        String brand = monitorId(list, 0);
        String office = monitorId(list, 2);  // behind the Intel output without a monitor
        check(QLM.GetVCPValue(brand, 0x10) == 50, "GetVCPValue reads the brand monitor through its driver");
        check(Boolean.TRUE.equals(QLM.SetVCPValue(brand, 0x10, 70)), "SetVCPValue writes it");
        check(QLM.GetVCPWinValue(brand, 0x10) == 70, "GetVCPWinValue reads what the driver wrote");
        check(Boolean.TRUE.equals(QLM.SetVCPWinValue(office, 0x110, 30)), "SetVCPWinValue writes any monitor");
        check(QLM.GetVCPWinValue(office, 0x10) == 30, "GetVCPWinValue reads it back");
        check("(vcp(10)type(lcd))".equals(QLM.GetMonitorAblitiy(brand)), "GetMonitorAblitiy answers the capabilities");
        check("(vcp(10)type(lcd))".equals(QLM.GetMonitorWinAblitiy(brand)), "GetMonitorWinAblitiy answers the same");
        check(Boolean.TRUE.equals(QLM.SetVCPStringValue(brand, 0xF0, "\u00e9!")), "SetVCPStringValue writes a text");
        check("C3 A9 21".equals(QLM.GetVCPStringValue(brand, 0xF0)), "GetVCPStringValue answers it in hexadecimal");
        check(QLM.takeCalls().isEmpty(), "nothing went to PrintLog while the VCP natives succeeded");
        check(QLM.GetVCPValue(office, 0x10) == -1, "GetVCPValue refuses a monitor without the brand");
        String refused = QLM.takeCalls();
        check(refused.equals("PrintLog Monitor ID is not QLM: " + office), "PrintLog tells why: " + refused);
    }

    public static void main(String[] args) throws Exception {
        System.load(args[0]);
        String expected = new String(Files.readAllBytes(Paths.get(args[1])), StandardCharsets.UTF_8).trim();

        check(Boolean.TRUE.equals(QLM.Init()), "Init answers Boolean.TRUE when config.json opens");
        check(Boolean.TRUE.equals(QLM.Init()), "a second Init reads config.json again");
        String list = QLM.Monitors();
        check(expected.equals(list), "Monitors answers the monitor list\n  got:      " + list + "\n  expected: " + expected);
        check(Boolean.TRUE.equals(QLM.HasDriver()), "HasDriver answers Boolean.TRUE: the first adapter's NVIDIA driver is there");
        check(QLM.takeCalls().isEmpty(), "nothing went to PrintLog: no native failed");

        check("null".equals(QLM.GetWinList()), "GetWinList answers null on a desktop without windows");
        check(Boolean.FALSE.equals(QLM.SetWinPosAndSize(0, 0, 640, 480, 0)), "placing no window answers Boolean.FALSE");
        check(QLM.GetScreenAndWinInfo("none").equals("{\"WinForeground\":0,\"WinList\":[]}"),
              "the snapshot for an unknown monitor holds only the windows");
        for (int i = 0; i < 20; i++) {
            QLM.SetWinHook();
            QLM.UnsetWinHook();
        }
        QLM.SetWinHook();
        QLM.UnsetWinHook();
        String hookCalls = QLM.takeCalls();
        check(hookCalls.isEmpty(), "starting and stopping the hook reports nothing: " + hookCalls);

        checkVcp(list);

        String office = "MONITOR\\ABC3201\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0003";
        check("1920*1080".equals(QLM.GetDisplayResolutions(office)), "GetDisplayResolutions lists the office display's mode");
        check(QLM.SetDisplayResolution(office, "1920x1080") == -11, "SetDisplayResolution refuses a text without *");
        check(QLM.takeCalls().equals("PrintLog SetDisplayResolution parase resolution string failed:1920x1080"),
              "the reason went to PrintLog");
        check(Boolean.FALSE.equals(QLM.ScreenRotation(office, -1)), "ScreenRotation refuses -1");
        check(QLM.takeCalls().equals("PrintLog ScreenRotation invalid rotation value: -1"), "the rotation's reason went to PrintLog");
        check(Boolean.TRUE.equals(QLM.ScreenRotation(office, 2)), "ScreenRotation turns the office display upside down");
        check(Boolean.TRUE.equals(QLM.SetMainMonitor(office)), "SetMainMonitor makes the office display primary");
        check(Boolean.FALSE.equals(QLM.SetMainMonitor(office)), "a second SetMainMonitor finds it primary already");
        check(QLM.takeCalls().equals("PrintLog SetMainMonitor failed, monitorId is already primary:" + office),
              "the primary's reason went to PrintLog");
        check(Boolean.FALSE.equals(QLM.UseICCProfile("nobody", "panel.icm")), "UseICCProfile needs the monitor in config.json");
        check(QLM.takeCalls().equals("PrintLog UseICCProfile monitorId not found in config: nobody"),
              "the profile's reason went to PrintLog");

        check(QLM.GetWmiBrightness(office) == 57, "GetWmiBrightness reads the panel's brightness");
        check(Boolean.TRUE.equals(QLM.SetWmiBrightness("", 75)), "SetWmiBrightness sets it, whatever the id");
        check(QLM.GetWmiBrightness("") == 75, "GetWmiBrightness reads what was set");
        String earlier = "PrintLog UseICCProfile monitorId not found in config: nobody";
        check(QLM.takeCalls().equals(earlier + "\n" + earlier + "\n" + earlier),
              "the brightness natives leave the last reason alone, and each flush hands it on again");

        String brand = monitorId(list, 0);
        check(Boolean.TRUE.equals(QLM.EnableHDR(brand, Boolean.TRUE)), "EnableHDR turns HDR of the brand display on");
        check(Boolean.TRUE.equals(QLM.EnableHDR(brand, Boolean.TRUE)), "EnableHDR finds it on already");
        check(Boolean.TRUE.equals(QLM.EnableHDR(brand, Boolean.FALSE)), "EnableHDR turns it off again");
        check(Boolean.FALSE.equals(QLM.EnableHDR("nobody", Boolean.TRUE)), "EnableHDR needs a display for the id");
        String hdrCalls = QLM.takeCalls();
        check(hdrCalls.equals((earlier + "\n").repeat(4).trim()),
              "EnableHDR leaves the last reason as it was and hands it on: " + hdrCalls);

        if (failures > 0) {
            System.exit(1);
        }
        System.out.println("JNI natives answered as expected");
    }
}
