// Encrypts a zip package with Apache POI's standard encryption (AES-128, SHA-1), an
// independent implementation, to make the fixture the engine must open (Debian's
// POI lacks the schema data its agile writer needs). Usage:
//   java -cp <poi jars>:. PoiEncrypt <password> <in.zip> <out>
import java.io.FileOutputStream;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.Paths;
import org.apache.poi.poifs.crypt.EncryptionInfo;
import org.apache.poi.poifs.crypt.EncryptionMode;
import org.apache.poi.poifs.crypt.Encryptor;
import org.apache.poi.poifs.filesystem.POIFSFileSystem;

public class PoiEncrypt {
    public static void main(String[] args) throws Exception {
        EncryptionInfo info = new EncryptionInfo(EncryptionMode.standard);
        Encryptor encryptor = info.getEncryptor();
        encryptor.confirmPassword(args[0]);
        byte[] plain = Files.readAllBytes(Paths.get(args[1]));
        try (POIFSFileSystem fs = new POIFSFileSystem()) {
            try (OutputStream os = encryptor.getDataStream(fs)) {
                os.write(plain);
            }
            try (FileOutputStream out = new FileOutputStream(args[2])) {
                fs.writeFilesystem(out);
            }
        }
    }
}
