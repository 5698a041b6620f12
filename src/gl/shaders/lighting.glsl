uniform mat4 modelView;
uniform mat4 projection;
uniform mat3 normalMatrix;
uniform vec4 sceneAmbient, lightAmbient, lightDiffuse, lightSpecular, lightPosition;
uniform vec4 materialSpecular;

// The fixed-function light: one positional light, a viewer at infinity, ambient and diffuse
// from the colour, one specular material, evaluated per vertex. `N` is the unit normal in eye
// coordinates.
vec4 litUnit(vec3 eye, vec3 N, vec4 c) {
    vec3 L = normalize(lightPosition.xyz - eye);
    float NdotL = dot(N, L);
    vec3 H = normalize(L + vec3(0.0, 0.0, 1.0));
    float spec = NdotL > 0.0 ? shininessPower(max(dot(N, H), 0.0)) : 0.0;
    vec3 rgb = sceneAmbient.rgb * c.rgb + lightAmbient.rgb * c.rgb +
               max(NdotL, 0.0) * lightDiffuse.rgb * c.rgb +
               spec * lightSpecular.rgb * materialSpecular.rgb;
    return vec4(clamp(rgb, 0.0, 1.0), clamp(c.a, 0.0, 1.0));
}

// The same for a world-space normal `n` of any length.
vec4 lit(vec3 eye, vec3 n, vec4 c) {
    return litUnit(eye, normalize(normalMatrix * n), c);
}
