import {
  ALTURA_DO_IMC,
  ALTURAS_DA_GRADE,
  BASE,
  CURVAS_DE_IMC,
  DIREITA,
  eixosDoImc,
  ESQUERDA,
  LARGURA_DO_IMC,
  pesosDaGrade,
  pontoDaPaciente,
  pontosDaCurva,
  rotuloDaCurva,
  TOPO,
} from "./imc";

// Weight against height with the limits of the BMI classes and the patient.
export function GraficoDoImc({ pesoKg, alturaCm }: { pesoKg: number; alturaCm: number }) {
  const eixos = eixosDoImc(pesoKg);
  const ponto = pontoDaPaciente(pesoKg, alturaCm, eixos);
  return (
    <svg
      className="grafico"
      viewBox={`0 0 ${LARGURA_DO_IMC} ${ALTURA_DO_IMC}`}
      role="img"
      aria-label="Gráfico de IMC"
    >
      {pesosDaGrade(eixos).map((p) => (
        <g key={`p${p}`}>
          <line className="grade" x1={eixos.x(p)} x2={eixos.x(p)} y1={TOPO} y2={BASE} />
          <text className="eixo" x={eixos.x(p)} y={362} textAnchor="middle">
            {p}
          </text>
        </g>
      ))}
      {ALTURAS_DA_GRADE.map((a) => (
        <g key={`a${a}`}>
          <line className="grade" x1={ESQUERDA} x2={DIREITA} y1={eixos.y(a)} y2={eixos.y(a)} />
          <text className="eixo" x={44} y={eixos.y(a) + 4} textAnchor="end">
            {a}
          </text>
        </g>
      ))}
      <text className="eixo" x={298} y={374} textAnchor="middle">
        peso (kg)
      </text>
      <text className="eixo" x={14} y={179} textAnchor="middle" transform="rotate(-90 14 179)">
        altura (cm)
      </text>
      {CURVAS_DE_IMC.map((c) => {
        const rotulo = rotuloDaCurva(c.imc, eixos);
        return (
          <g key={c.rotulo}>
            <polyline
              fill="none"
              stroke={c.cor}
              strokeWidth={c.largura}
              points={pontosDaCurva(c.imc, eixos)
                .map((p) => `${p.x},${p.y}`)
                .join(" ")}
            />
            <text className="rotulo-curva" x={rotulo.x} y={rotulo.y} textAnchor={rotulo.ancora} style={{ fill: c.cor }}>
              {c.rotulo}
            </text>
          </g>
        );
      })}
      {ponto && (
        <g>
          <line className="marcador" x1={ESQUERDA} y1={ponto.y} x2={ponto.x} y2={ponto.y} />
          <line className="marcador" x1={ponto.x} y1={ponto.y} x2={ponto.x} y2={BASE} />
          <circle className="ponto" cx={ponto.x} cy={ponto.y} r={6} />
        </g>
      )}
    </svg>
  );
}
