// Runs the Khronos glTF validator on each file named on the command line and prints its
// findings; exits 1 when any file has an error.
//   NODE_PATH=<folder with node_modules> node validate_gltf.js FILE...
const fs = require("fs");
const validator = require("gltf-validator");

async function main(files) {
    let failed = false;
    for (const file of files) {
        const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
            uri: file,
            maxIssues: 20,
        });
        const counts = report.issues;
        console.log(`${file}: ${counts.numErrors} errors, ${counts.numWarnings} warnings, ` +
                    `${counts.numInfos} infos`);
        for (const message of counts.messages)
            if (message.severity <= 1)
                console.log(`  ${message.code} ${message.pointer || ""}: ${message.message}`);
        if (counts.numErrors > 0)
            failed = true;
    }
    process.exit(failed ? 1 : 0);
}

main(process.argv.slice(2)).catch((error) => {
    console.error(error);
    process.exit(2);
});
