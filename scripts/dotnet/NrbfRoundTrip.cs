// Round-trip checker for the progress file's binary string record layout, using the .NET
// BinaryFormatter itself (run under Mono):
//   mono NrbfRoundTrip.exe read FILE          prints the string stored in FILE (UTF-8, no newline)
//   mono NrbfRoundTrip.exe write FILE TEXT    stores the UTF-8 text of the file TEXT into FILE
// Exit status: 0 success, 1 the file could not be read or written as one string, 2 bad usage.
using System;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

public static class NrbfRoundTrip {
  public static int Main(string[] args) {
    try {
      if (args.Length == 2 && args[0] == "read") {
        object root;
        using (FileStream f = File.OpenRead(args[1])) {
          root = new BinaryFormatter().Deserialize(f);
        }
        string text = root as string;
        if (text == null) {
          Console.Error.WriteLine("root object is not a string but " +
                                  (root == null ? "null" : root.GetType().FullName));
          return 1;
        }
        byte[] bytes = new UTF8Encoding(false).GetBytes(text);
        using (Stream stdout = Console.OpenStandardOutput()) {
          stdout.Write(bytes, 0, bytes.Length);
        }
        return 0;
      }
      if (args.Length == 3 && args[0] == "write") {
        string text = new UTF8Encoding(false, true).GetString(File.ReadAllBytes(args[2]));
        using (FileStream f = File.Create(args[1])) {
          new BinaryFormatter().Serialize(f, text);
        }
        return 0;
      }
    } catch (Exception e) {
      Console.Error.WriteLine(e.GetType().Name + ": " + e.Message);
      return 1;
    }
    Console.Error.WriteLine("usage: NrbfRoundTrip read FILE | write FILE TEXTFILE");
    return 2;
  }
}
