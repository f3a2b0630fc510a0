package com.brevanto.monitor;

import java.util.ArrayList;
import java.util.List;

/**
 * The host application's class as DisplayKit sees it: the natives, and the
 * static methods DisplayKit calls back. This one records every call back.
 */
public final class QLM {
    public static native Boolean Init();
    public static native String Monitors();
    public static native String GetWinList();
    public static native void SetWinConfig(String application, String setting);
    public static native String GetWinConfig(String application);
    public static native String GetScreenAndWinInfo(String monitorId);
    public static native Boolean SetWinPosAndSize(int x, int y, int width, int height, int window);
    public static native void SetWinHook();
    public static native void UnsetWinHook();
    public static native String GetMonitorAblitiy(String monitorId);
    public static native String GetMonitorWinAblitiy(String monitorId);
    public static native int GetVCPValue(String monitorId, int vcpCode);
    public static native int GetVCPWinValue(String monitorId, int vcpCode);
    public static native String GetVCPStringValue(String monitorId, int vcpCode);
    public static native Boolean SetVCPValue(String monitorId, int vcpCode, int value);
    public static native Boolean SetVCPWinValue(String monitorId, int vcpCode, int value);
    public static native Boolean SetVCPStringValue(String monitorId, int vcpCode, String value);
    public static native Boolean HasDriver();
    public static native String GetDisplayResolutions(String monitorId);
    public static native int SetDisplayResolution(String monitorId, String resolution);
    public static native Boolean ScreenRotation(String monitorId, int rotation);
    public static native Boolean SetMainMonitor(String monitorId);
    public static native Boolean SetUseICCProfile(String monitorId, int use);
    public static native Boolean UseICCProfile(String monitorId, String profileName);
    public static native int GetWmiBrightness(String monitorId);
    public static native Boolean SetWmiBrightness(String monitorId, int brightness);
    public static native Boolean EnableHDR(String monitorId, Boolean on);

    private static final List<String> calls = new ArrayList<>();

    private static synchronized void record(String call) {
        calls.add(call);
    }

    /** Every call back so far, one a line, in order; then forgets them. */
    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static void PrintLog(String text) {
        record("PrintLog " + text);
        if (text.equals("throw")) {
            throw new IllegalStateException("a host that throws from its callback");
        }
    }

    public static void OnWindowChange(String application, String setting) {
        record("OnWindowChange " + application + " " + setting);
    }

    public static void OnMonitorNumChange(int delta) {
        record("OnMonitorNumChange " + delta);
    }

    public static void OnMonitorChange(String id, int width, int height, int refreshRate) {
        record("OnMonitorChange " + id + " " + width + " " + height + " " + refreshRate);
    }
}
