// Renders a Sunflow scene file to an image. Debian's Sunflow build has dropped the
// command line's scene loading, so this drives the scene parser itself; scripts/render-sunflow
// runs it.
//   java -cp sunflow.jar render-sunflow.java SCENE.sc IMAGE.png [WIDTH HEIGHT]
import org.sunflow.SunflowAPI;
import org.sunflow.core.display.FileDisplay;
import org.sunflow.core.parser.SCParser;

public class SunflowRender {
    public static void main(String[] args) {
        SunflowAPI api = new SunflowAPI();
        if (!new SCParser().parse(args[0], api))
            System.exit(1);
        if (args.length >= 4) {
            api.parameter("resolutionX", Integer.parseInt(args[2]));
            api.parameter("resolutionY", Integer.parseInt(args[3]));
            api.options(SunflowAPI.DEFAULT_OPTIONS);
        }
        api.render(SunflowAPI.DEFAULT_OPTIONS, new FileDisplay(args[1]));
    }
}
